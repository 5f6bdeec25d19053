// The run of `apps workflows runs logs`: not in this build yet.
#include "commands/apps/workflows/runs/runs_args.h"

#include "commands/apps/not_built_run.h"

namespace brv::commands::apps::workflows::runs {

Status logs::run(Context& ctx, const Args&) { return answer_not_built(ctx); }

}  // namespace brv::commands::apps::workflows::runs
