#pragma once

#include "commands/brivel_as_code/state_args.h"
#include "commands/context_fwd.h"
#include "error/result.h"

namespace brv::commands::brivel_as_code {

// `brv brivel-as-code apply`: the intents of a project or an intents file
// submitted as one task with the state's resources, the task polled to its
// end, and the state file written only once it succeeded.
Status as_code_apply(Context& ctx, const ApplyArgs& args);

}  // namespace brv::commands::brivel_as_code
