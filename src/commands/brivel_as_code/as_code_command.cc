#include "commands/brivel_as_code/as_code_command.h"

#include "commands/brivel_as_code/new_project.h"
#include "commands/context.h"
#include "commands/not_built.h"
#include "commands/run_leaf.h"

namespace brv::commands::brivel_as_code {

Status new_::run(Context& ctx, const Args& args) { return create_as_code_project(ctx, args); }

// Applying projects and the saved states are still to come: these parse and
// then say so.
Status run(Context& ctx, const ApplyArgs&) { return not_built_error(ctx.command_path()); }
Status run(Context& ctx, const StateListArgs&) { return not_built_error(ctx.command_path()); }
Status run(Context& ctx, const StateShowArgs&) { return not_built_error(ctx.command_path()); }
Status run(Context& ctx, const StateRmArgs&) { return not_built_error(ctx.command_path()); }

Status run_as_code_command(Context& ctx, const AsCodeCommand& command) { return run_leaf(ctx, command); }

}  // namespace brv::commands::brivel_as_code
