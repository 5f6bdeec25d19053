/*
 * Logs out of the selected environment, or of every environment in kAllEnvironments with
 * --all-environments. For each one it forgets the cached workspaces, deletes their tokens and
 * clears the default.
 */
#include "commands/logout/logout.h"

#include <vector>

#include "config/global_config.h"
#include "config/workspaces_cache.h"

namespace brv::commands::logout {

Status run(Context& ctx, const Args& args) {
  const config::Environment selected = ctx.run_context().environment;
  std::vector<config::Environment> environments;
  if (args.all_environments) {
    environments.assign(config::kAllEnvironments.begin(), config::kAllEnvironments.end());
  } else {
    environments.push_back(selected);
  }

  bool removed_any = false;
  for (config::Environment environment : environments) {
    BRV_TRY(auto removed, config::forget_cached_workspaces(ctx.env(), environment));
    // This only records whether any environment had cached workspaces, which picks the final
    // message.
    removed_any = removed_any || !removed.empty();
    for (const auto& entry : removed) BRV_TRY_STATUS(ctx.credentials().delete_token(entry.id));
    BRV_TRY_STATUS(config::clear_default_workspace(ctx.env(), environment));
  }
  ctx.success(removed_any ? "Logged out" : "Already logged out");
  return {};
}

}  // namespace brv::commands::logout
