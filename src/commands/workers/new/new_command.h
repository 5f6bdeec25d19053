#pragma once

#include "commands/context.h"
#include "commands/workers/new_args.h"
#include "error/result.h"

// `brv workers new`: the workflow-alpha confirmation, the template
// resolution, then the scaffold. No sign-in, no project file, no API call.
namespace brv::commands::workers::new_ {

Status run(Context& ctx, const Args& args);

}  // namespace brv::commands::workers::new_
