/*
 * Runs the parsed tools subcommand through run_leaf.
 */
#include "commands/tools/tools_command.h"

#include "commands/run_leaf.h"

namespace brv::commands::tools {

Status run_tools_command(Context& ctx, const ToolsCommand& command) { return run_leaf(ctx, command); }

}  // namespace brv::commands::tools
