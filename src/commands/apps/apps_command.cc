#include "commands/apps/apps_command.h"

#include <type_traits>
#include <variant>

#include "commands/apps/env_command.h"
#include "commands/context.h"
#include "commands/run_leaf.h"

namespace brv::commands::apps {

// Every leaf's run is declared beside its record, which apps_tree.h brings
// in; the env records' own runs are those of `workers env`.
Status run_apps_command(Context& ctx, const AppsCommand& command) {
  return std::visit(
      [&ctx](const auto& chosen) -> Status {
        if constexpr (std::is_same_v<std::decay_t<decltype(chosen)>, shared::EnvCommand>) {
          return run_apps_env(ctx, chosen);
        } else {
          return run_leaf(ctx, chosen);
        }
      },
      command);
}

}  // namespace brv::commands::apps
