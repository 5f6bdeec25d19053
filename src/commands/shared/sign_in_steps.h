#pragma once

#include <string_view>
#include <vector>

#include "commands/context.h"
#include "config/workspaces_cache.h"
#include "error/result.h"

// The steps every sign-in shares: saving what a confirmed login hands out,
// switching to an already signed-in workspace, and the browser sign-in that
// `login` runs and the deploy flows start when no credentials resolve.
namespace brv::commands::shared {

// True when two entries share a name (byte for byte).
bool has_duplicate_workspace_names(const std::vector<config::WorkspaceEntry>& entries);

// In this order, stopping at the first error: the token saved for the
// workspace in the context's credential store, the workspace cached under
// the run's environment, and made the environment's default.
Status save_login_credentials(Context& ctx, std::string_view workspace_id, std::string_view workspace_name,
                              std::string_view token);

// After `new_default` became the run environment's default: the warning
// when BRIVEL_WORKSPACE_ID or the project file selects another workspace,
// then the one when BRIVEL_API_TOKEN takes precedence.
void warn_after_new_default(Context& ctx, std::string_view new_default);

// Makes `entry` the environment's default when a token is saved for it:
// prints "Default workspace set to <name>" and the override warnings and
// answers true. Answers false, changing nothing, when no token is saved.
Result<bool> report_default_workspace(Context& ctx, const config::WorkspaceEntry& entry);

// Starts a login session, opens its page in the browser (or tells the user
// to), shows the verification code, waits under a spinner for the
// confirmation and saves the credentials for whatever workspace the user
// confirmed. Expired: the authentication error "Login session expired.
// Please try again.".
Status browser_login(Context& ctx);

}  // namespace brv::commands::shared
