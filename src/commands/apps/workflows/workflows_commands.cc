// The runs of `apps workflows list`, `get`, `pause`, `resume` and `trigger`: not in this build yet.
#include "commands/apps/workflows/workflows_args.h"

#include "commands/apps/not_built_run.h"

namespace brv::commands::apps::workflows {

Status list::run(Context& ctx, const Args&) { return answer_not_built(ctx); }

Status get::run(Context& ctx, const Args&) { return answer_not_built(ctx); }

Status run(Context& ctx, const Pause&) { return answer_not_built(ctx); }

Status run(Context& ctx, const Resume&) { return answer_not_built(ctx); }

Status trigger::run(Context& ctx, const Args&) { return answer_not_built(ctx); }

}  // namespace brv::commands::apps::workflows
