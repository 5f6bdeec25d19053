/*
 * Resolves, in order, the app environment check, the app's worker ID and the API session into a
 * RunsTarget, stopping at the first failure; runs_client builds the client from that session
 * afterwards.
 */
#include "commands/apps/workflows/runs/runs_prologue.h"

#include "commands/apps/app_prologue.h"
#include "commands/context.h"
#include "commands/shared/workers_prologue.h"

namespace brv::commands::apps::workflows::runs {

Result<RunsTarget> resolve_runs_target(Context& ctx, const std::optional<std::string>& worker_id) {
  BRV_TRY_STATUS(check_app_environment(ctx));
  RunsTarget target;
  BRV_TRY(target.worker_id, resolve_app_worker_id(ctx, worker_id));
  BRV_TRY(target.session, shared::resolve_session(ctx));
  return target;
}

api::ApiClient runs_client(const Context& ctx, const RunsTarget& target) {
  return shared::new_client(ctx, target.session);
}

}  // namespace brv::commands::apps::workflows::runs
