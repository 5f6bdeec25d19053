#pragma once

#include "commands/brivel_as_code/as_code_tree.h"
#include "commands/context_fwd.h"

// `brv brivel-as-code <subcommand>`: the chosen subcommand's run, found
// beside its record (commands/run_leaf.h).
namespace brv::commands::brivel_as_code {

Status run_as_code_command(Context& ctx, const AsCodeCommand& command);

}  // namespace brv::commands::brivel_as_code
