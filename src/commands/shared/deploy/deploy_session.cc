/*
 * Gets the credentials for a deploy and names the workspace it targets. resolve_deploy_session
 * runs the workspace picker before resolving the session, so a picked workspace feeds the
 * credentials. It also returns the pick, and print_deploy_workspace stays silent when the user has
 * just chosen the workspace.
 */
#include "commands/shared/deploy/deploy_session.h"

#include <vector>

#include "commands/shared/workers_prologue.h"
#include "config/workspaces_cache.h"
#include "output/color_stream.h"
#include "output/server_text.h"
#include "output/style.h"

namespace brv::commands::shared::deploy {

Result<DeploySession> resolve_deploy_session(Context& ctx) {
  BRV_TRY(std::optional<std::string> picked, shared::pick_workspace_if_ambiguous(ctx));
  BRV_TRY(config::ApiSession session, shared::resolve_session_signing_in(ctx, picked, shared::SignInNotice::Silent));
  return DeploySession{std::move(session), std::move(picked)};
}

void print_deploy_workspace(Context& ctx, const std::string& workspace_id,
                            const std::optional<std::string>& picked_workspace_id) {
  // The user just saw the workspace at the picker, so it is not named again.
  if (picked_workspace_id) return;
  std::string name = workspace_id;
  auto cached = config::list_cached_workspaces(ctx.env(), ctx.run_context().environment);
  // A failed or empty cache lookup leaves the ID as the name shown.
  if (cached) {
    for (const config::WorkspaceEntry& entry : *cached) {
      if (entry.id == workspace_id) {
        name = entry.name;
        break;
      }
    }
  }
  // PassThrough writes the style codes as given, whatever standard error is.
  output::ColorStream raw(ctx.stderr_fd(), output::ColorKind::PassThrough);
  raw.write_pieces({output::style::kDim, "Deploying to workspace:", output::style::kReset, " ",
                    output::style::kGreen, output::sanitize_server_text(name), output::style::kReset, "\n"});
}

}  // namespace brv::commands::shared::deploy
