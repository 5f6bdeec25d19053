// The runs of `apps new`, `link`, `deploy` and `setup`: not in this build yet.
#include "commands/apps/project_args.h"

#include "commands/apps/not_built_run.h"

namespace brv::commands::apps {

Status new_::run(Context& ctx, const Args&) { return answer_not_built(ctx); }

Status link::run(Context& ctx, const Args&) { return answer_not_built(ctx); }

Status deploy::run(Context& ctx, const Args&) { return answer_not_built(ctx); }

Status setup::run(Context& ctx, const Args&) { return answer_not_built(ctx); }

}  // namespace brv::commands::apps
