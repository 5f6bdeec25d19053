#include "commands/apps/apps_command.h"

#include <type_traits>
#include <variant>

#include "commands/run_leaf.h"
// The runs of every leaf below `apps`.
#include "commands/apps/env_command.h"
#include "commands/apps/project_commands.h"
#include "commands/apps/workflows/runs/runs_commands.h"
#include "commands/apps/workflows/workflows_commands.h"

namespace brv::commands::apps {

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
