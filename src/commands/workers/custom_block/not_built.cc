// `brv workers customblocks make` and `sample`: not in this build yet. Each
// answers "`<command path>` is not built yet", without checking the project
// file's environment.

#include "commands/workers/custom_blocks_args.h"

#include "commands/context.h"
#include "commands/not_built.h"

namespace brv::commands::workers::custom_block {

Status make::run(Context& ctx, const Args&) { return not_built_error(ctx.command_path()); }

Status sample::run(Context& ctx, const Args&) { return not_built_error(ctx.command_path()); }

}  // namespace brv::commands::workers::custom_block
