#pragma once

#include "commands/apps/workflows/workflows_args.h"
#include "commands/context.h"
#include "error/result.h"

// The runs of `apps workflows list`, `get`, `pause`, `resume` and `trigger`.
// Not in this build yet: each answers "`<command path>` is not built yet".
namespace brv::commands::apps::workflows {

namespace list {
Status run(Context& ctx, const Args& args);
}  // namespace list

namespace get {
Status run(Context& ctx, const Args& args);
}  // namespace get

Status run(Context& ctx, const Pause& pause);
Status run(Context& ctx, const Resume& resume);

namespace trigger {
Status run(Context& ctx, const Args& args);
}  // namespace trigger

}  // namespace brv::commands::apps::workflows
