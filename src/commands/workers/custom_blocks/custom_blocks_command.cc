/*
 * Each of the four customblocks entry points ignores its arguments and returns not_built_error for
 * the path of the command that was invoked, which ctx.command_path() supplies.
 */
#include "commands/workers/custom_blocks/custom_blocks_command.h"

#include "commands/not_built.h"

namespace brv::commands::workers::custom_block {

Status quickstart::run(Context& ctx, const Args&) { return not_built_error(ctx.command_path()); }

Status dev::run(Context& ctx, const Args&) { return not_built_error(ctx.command_path()); }

Status make::run(Context& ctx, const Args&) { return not_built_error(ctx.command_path()); }

Status sample::run(Context& ctx, const Args&) { return not_built_error(ctx.command_path()); }

}  // namespace brv::commands::workers::custom_block
