#include "commands/files/files_command.h"

#include "commands/context.h"
#include "commands/not_built.h"
#include "commands/run_leaf.h"

namespace brv::commands::files {

// The files logic is still to come: every subcommand parses and then says so.
Status run(Context& ctx, const CreateArgs&) { return not_built_error(ctx.command_path()); }
Status run(Context& ctx, const GetArgs&) { return not_built_error(ctx.command_path()); }
Status run(Context& ctx, const ListArgs&) { return not_built_error(ctx.command_path()); }

Status run_files_command(Context& ctx, const FilesCommand& command) { return run_leaf(ctx, command); }

}  // namespace brv::commands::files
