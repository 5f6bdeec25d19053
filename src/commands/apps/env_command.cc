#include "commands/apps/env_command.h"

#include "commands/apps/not_built_run.h"
#include "commands/context.h"

namespace brv::commands::apps {

Status run_apps_env(Context& ctx, const shared::EnvCommand&) { return answer_not_built(ctx); }

}  // namespace brv::commands::apps
