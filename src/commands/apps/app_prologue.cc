/*
 * Both steps read the run context from `ctx` and pass its environment and project file to the
 * config layer, with the apps wording: the redeploy command and the apps worker-ID context.
 */
#include "commands/apps/app_prologue.h"

#include "commands/context.h"
#include "config/session.h"

namespace brv::commands::apps {

namespace {

constexpr std::string_view kAppRedeployCommand = "brv apps deploy";

}  // namespace

Status check_app_environment(Context& ctx) {
  const config::RunContext& run = ctx.run_context();
  return config::check_workers_json_environment(run.environment, run.project_file, kAppRedeployCommand);
}

Result<std::string> resolve_app_worker_id(Context& ctx, const std::optional<std::string>& worker_id) {
  const config::RunContext& run = ctx.run_context();
  return config::resolve_worker_id(ctx.env(), worker_id, run.project_file, config::kAppsWorkerIdContext);
}

}  // namespace brv::commands::apps
