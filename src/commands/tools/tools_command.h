#pragma once

#include "commands/context_fwd.h"
#include "commands/tools/tools_tree.h"

// `brv tools <subcommand>`: the chosen subcommand's run, found beside its
// record (commands/run_leaf.h).
namespace brv::commands::tools {

Status run_tools_command(Context& ctx, const ToolsCommand& command);

}  // namespace brv::commands::tools
