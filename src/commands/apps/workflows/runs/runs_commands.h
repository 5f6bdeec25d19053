#pragma once

#include "commands/apps/workflows/runs/runs_args.h"
#include "commands/context.h"
#include "error/result.h"

// The runs of `apps workflows runs list`, `get`, `logs`, `attempts` and
// `cancel`. Not in this build yet: each answers "`<command path>` is not
// built yet".
namespace brv::commands::apps::workflows::runs {

namespace list {
Status run(Context& ctx, const Args& args);
}  // namespace list

namespace get {
Status run(Context& ctx, const Args& args);
}  // namespace get

namespace logs {
Status run(Context& ctx, const Args& args);
}  // namespace logs

namespace attempts {
Status run(Context& ctx, const Args& args);
}  // namespace attempts

namespace cancel {
Status run(Context& ctx, const Args& args);
}  // namespace cancel

}  // namespace brv::commands::apps::workflows::runs
