/*
 * Dispatches a parsed customblocks subcommand to its runner with std::visit over the command
 * variant; make and sample go to the caller's not_built callback instead.
 */
#include "commands/workers/custom_block/custom_blocks_command.h"

#include <variant>

#include "commands/workers/custom_block/dev.h"
#include "commands/workers/custom_block/quickstart.h"

namespace brv::commands::workers::custom_block {

namespace {

// Holds its context and callback by reference, so it must not outlive the call to
// run_customblocks_command that builds it.
struct CustomBlocksRows {
  Context& ctx;
  const std::function<CliError()>& not_built;

  Status operator()(const quickstart::Args& args) const { return quickstart::run(ctx, args); }
  Status operator()(const dev::Args& args) const { return dev::run(ctx, args); }
  Status operator()(const make::Args&) const { return not_built(); }
  Status operator()(const sample::Args&) const { return not_built(); }
};

}  // namespace

Status run_customblocks_command(Context& ctx, const CustomBlocksCommand& command,
                                const std::function<CliError()>& not_built) {
  return std::visit(CustomBlocksRows{ctx, not_built}, command);
}

}  // namespace brv::commands::workers::custom_block
