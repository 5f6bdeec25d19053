#pragma once

#include "commands/as_code/as_code_tree.h"
#include "commands/context.h"
#include "error/result.h"

namespace brv::commands::as_code {

// Runs the chosen `brivel-as-code` subcommand.
Status run(Context& ctx, const AsCodeCommand& command);

}  // namespace brv::commands::as_code
