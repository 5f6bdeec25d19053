// The runs of `apps workflows runs list`, `get`, `logs`, `attempts` and `cancel`: not in this build yet.
#include "commands/apps/workflows/runs/runs_args.h"

#include "commands/apps/not_built_run.h"

namespace brv::commands::apps::workflows::runs {

Status list::run(Context& ctx, const Args&) { return answer_not_built(ctx); }

Status get::run(Context& ctx, const Args&) { return answer_not_built(ctx); }

Status logs::run(Context& ctx, const Args&) { return answer_not_built(ctx); }

Status attempts::run(Context& ctx, const Args&) { return answer_not_built(ctx); }

Status cancel::run(Context& ctx, const Args&) { return answer_not_built(ctx); }

}  // namespace brv::commands::apps::workflows::runs
