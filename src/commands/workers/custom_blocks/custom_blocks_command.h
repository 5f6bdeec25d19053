#pragma once

#include "commands/context.h"
#include "commands/workers/custom_blocks_args.h"
#include "error/result.h"

// `brv workers customblocks <subcommand>`: not in this build yet. Each
// subcommand answers "`<command path>` is not built yet"; none checks the
// project file's environment.
namespace brv::commands::workers::custom_block {

namespace quickstart {
Status run(Context& ctx, const Args& args);
}  // namespace quickstart

namespace dev {
Status run(Context& ctx, const Args& args);
}  // namespace dev

namespace make {
Status run(Context& ctx, const Args& args);
}  // namespace make

namespace sample {
Status run(Context& ctx, const Args& args);
}  // namespace sample

}  // namespace brv::commands::workers::custom_block
