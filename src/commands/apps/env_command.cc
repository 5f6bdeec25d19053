#include "commands/apps/env_command.h"

#include <variant>

#include "commands/apps/app_prologue.h"
#include "commands/context.h"
#include "commands/shared/env/env_command.h"

namespace brv::commands::apps {

Status run_apps_env(Context& ctx, const shared::EnvCommand& command) {
  BRV_TRY_STATUS(check_app_environment(ctx));
  // The shared routine always receives the worker ID, so its workers-file
  // wording for a missing one never shows for apps.
  shared::EnvCommand resolved = command;
  std::optional<std::string>& worker_id = std::visit([](auto& args) -> auto& { return args.worker_id; }, resolved);
  BRV_TRY(std::string id, resolve_app_worker_id(ctx, worker_id));
  worker_id = std::move(id);
  const shared::env::EnvTarget target{&config::kAppsWorkerIdContext};
  return shared::env::run_env_command(ctx, resolved, target);
}

}  // namespace brv::commands::apps
