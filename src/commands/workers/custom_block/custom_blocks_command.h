#pragma once

#include <functional>

#include "commands/context.h"
#include "commands/workers/custom_blocks_args.h"
#include "error/result.h"

// `brv workers customblocks`: the custom block developer tools. Nothing runs
// before the subcommand: each resolves its own credentials and clients, so
// `dev`, which needs none, never touches them.
namespace brv::commands::workers::custom_block {

// Runs the subcommand. `make` and `sample` are not in this build yet and
// end with `not_built()`.
Status run_customblocks_command(Context& ctx, const CustomBlocksCommand& command,
                                const std::function<CliError()>& not_built);

}  // namespace brv::commands::workers::custom_block
