#include "commands/pages/pages_command.h"

#include "commands/context.h"
#include "commands/not_built.h"
#include "commands/run_leaf.h"

namespace brv::commands::pages {

// The pages logic is still to come: every subcommand parses and then says so.
Status run(Context& ctx, const TrashArgs&) { return not_built_error(ctx.command_path()); }
Status run(Context& ctx, const GetArgs&) { return not_built_error(ctx.command_path()); }
Status run(Context& ctx, const CreateArgs&) { return not_built_error(ctx.command_path()); }
Status run(Context& ctx, const UpdateArgs&) { return not_built_error(ctx.command_path()); }

Status run_pages_command(Context& ctx, const PagesCommand& command) { return run_leaf(ctx, command); }

}  // namespace brv::commands::pages
