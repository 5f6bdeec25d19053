#pragma once

#include <optional>
#include <string>

#include "commands/context.h"
#include "config/session.h"
#include "error/result.h"

// The credentials of a deploy (worker or app) and the line that names the
// workspace deployed to.
namespace brv::commands::shared::deploy {

struct DeploySession {
  config::ApiSession session;  // token, base URL, workspace
  // Only when the workspace was chosen at the interactive picker in this run.
  std::optional<std::string> picked_workspace_id;
};

// The workspace picker when the workspace is ambiguous, then the
// credentials of the run's environment and project file; not signed in on
// an interactive terminal, the browser sign-in runs once and the
// credentials are resolved again.
Result<DeploySession> resolve_deploy_session(Context& ctx);

// "Deploying to workspace: <name>" on standard error, the label dim and the
// name green, written with its styles whatever standard error is. The name
// is the workspace's cached name for the run's environment, else its ID.
// Nothing when the workspace was just picked. Never fails.
void print_deploy_workspace(Context& ctx, const std::string& workspace_id,
                            const std::optional<std::string>& picked_workspace_id);

}  // namespace brv::commands::shared::deploy
