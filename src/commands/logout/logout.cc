#include "commands/logout/logout.h"

#include <vector>

#include "config/credentials.h"
#include "config/global_config.h"
#include "config/workspaces_cache.h"
#include "output/status.h"

namespace brv::commands::logout {

Status run_logout(const config::RunContext& context, const config::Services& services,
                  const shared::LogoutArgs& args) {
  std::vector<config::Environment> environments;
  if (args.all_environments) {
    environments.assign(config::kAllEnvironments.begin(), config::kAllEnvironments.end());
  } else {
    environments.push_back(context.environment);
  }

  bool removed_any = false;
  for (config::Environment environment : environments) {
    BRV_TRY(auto removed, config::forget_cached_workspaces(services.env, environment));
    removed_any = removed_any || !removed.empty();
    for (const auto& entry : removed) BRV_TRY_STATUS(config::delete_saved_token(services.env, entry.id));
    BRV_TRY_STATUS(config::clear_default_workspace(services.env, environment));
  }
  output::print_success(removed_any ? "Logged out" : "Already logged out");
  return {};
}

}  // namespace brv::commands::logout
