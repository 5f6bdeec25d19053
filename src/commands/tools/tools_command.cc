#include "commands/tools/tools_command.h"

#include "commands/context.h"
#include "commands/not_built.h"
#include "commands/run_leaf.h"
#include "commands/shared/command_help.h"

namespace brv::commands::tools {

// Without a tool name, `call` shows its own help on standard output (exit 0);
// describing and calling a tool are still to come.
Status run(Context& ctx, const CallArgs& args) {
  if (!args.name) return shared::print_long_help(ctx, {"tools", "call"}, "Failed to print `brv tools call` help");
  return not_built_error(ctx.command_path());
}

Status run(Context& ctx, const ListArgs&) { return not_built_error(ctx.command_path()); }

Status run_tools_command(Context& ctx, const ToolsCommand& command) { return run_leaf(ctx, command); }

}  // namespace brv::commands::tools
