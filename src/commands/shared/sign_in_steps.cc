/*
 * Holds the shared steps of signing in. The browser login starts a session, opens the browser,
 * shows a verification code, waits for the session to be redeemed and stores the result. Helpers
 * store a token, cache the workspace, make it the default and then warn when something would hide
 * that default. save_login_credentials runs its steps in that order and stops at the first
 * failure.
 */
#include "commands/shared/sign_in_steps.h"

#include <algorithm>
#include <string>
#include <variant>

#include "api/sign_in_calls.h"
#include "config/global_config.h"
#include "config/session.h"
#include "output/server_text.h"
#include "output/style.h"

namespace brv::commands::shared {

// Sorting a copy of the names puts equal ones side by side, so a single adjacent_find pass finds
// any duplicate. Example: {b, a, b} sorts to {a, b, b} and returns true; fewer than two entries
// return false at once.
bool has_duplicate_workspace_names(const std::vector<config::WorkspaceEntry>& entries) {
  if (entries.size() < 2) return false;
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (const auto& entry : entries) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return std::adjacent_find(names.begin(), names.end()) != names.end();
}

Status save_login_credentials(Context& ctx, std::string_view workspace_id, std::string_view workspace_name,
                              std::string_view token) {
  const config::Environment environment = ctx.run_context().environment;
  // The token is stored first; if that fails, the workspace is neither cached nor made the
  // default.
  BRV_TRY_STATUS(ctx.credentials().store_token(workspace_id, token));
  BRV_TRY_STATUS(
      config::cache_workspace(ctx.env(), environment, std::string(workspace_id), std::string(workspace_name)));
  return config::set_default_workspace(ctx.env(), environment, std::string(workspace_id));
}

void warn_after_new_default(Context& ctx, std::string_view new_default) {
  const config::RunContext& context = ctx.run_context();
  // The two checks are independent: each warning is shown when its own check returns one.
  if (auto warning = config::default_workspace_override_warning(ctx.env(), context.environment, context.project_file,
                                                                new_default)) {
    ctx.warning(*warning);
  }
  if (auto warning = config::token_env_precedence_warning(ctx.env())) ctx.warning(*warning);
}

Result<bool> report_default_workspace(Context& ctx, const config::WorkspaceEntry& entry) {
  // A workspace without a stored token is not made default and false is returned, while a load
  // error is passed on.
  BRV_TRY(auto token, ctx.credentials().load_token(entry.id));
  if (!token) return false;
  BRV_TRY_STATUS(config::set_default_workspace(ctx.env(), ctx.run_context().environment, entry.id));
  // The server-supplied name goes through sanitize_server_text before printing, like the other
  // server strings in this file.
  ctx.success("Default workspace set to " + output::sanitize_server_text(entry.name));
  warn_after_new_default(ctx, entry.id);
  return true;
}

namespace {

void show_verification_code(const Context& ctx, std::string_view code) {
  output::ColorStream err = ctx.stderr_stream().stream();
  // A failed write to standard error is not worth failing the login for.
  (void)err.write_pieces({"\n  Opening browser to log in. Confirm that this verification code matches\n"
                          "  what you see in the browser:\n\n    ", output::style::kBold,
                          code, output::style::kReset, "\n\n"});
}

}  // namespace

Status browser_login(Context& ctx) {
  const std::string base_url = config::web_base_url(ctx.env(), ctx.run_context().environment);
  const api::HttpClient client = ctx.http(api::kLoginClientTimeout);
  BRV_TRY(records::LoginInitResponse session, api::start_login(client, base_url));

  // A browser that fails to open only produces a warning with the sanitized URL, and the login
  // continues.
  if (!platform::open_browser(session.browser_url, ctx.browser_options()).ok()) {
    ctx.warning("Could not open browser automatically. Please visit:\n  " +
                output::sanitize_server_text(session.browser_url));
  }
  show_verification_code(ctx, output::sanitize_server_text(session.verification_code));

  output::Spinner spinner = ctx.spinner("Waiting for confirmation...");
  // The spinner stays up while redeem_login, given the clock, waits on the session.
  auto redeemed = api::redeem_login(client, base_url, session.session_id, ctx.clock());
  if (!redeemed) {
    // Every failing path clears the spinner before returning, so it is never left on screen.
    spinner.finish_and_clear();
    return std::move(redeemed).error();
  }
  // Any outcome other than confirmed ends the login: expiry gets its own message, and every other
  // kind gets the generic one.
  const auto* confirmed = std::get_if<records::LoginRedeemConfirmed>(&*redeemed);
  if (!confirmed) {
    spinner.finish_and_clear();
    if (std::holds_alternative<records::LoginRedeemExpired>(*redeemed)) {
      return CliError::make(CliError::Kind::Auth, "Login session expired. Please try again.");
    }
    return CliError::make(CliError::Kind::Auth, "Login failed. Please try again.");
  }
  spinner.finish_with_message("Authenticated!");

  // Credentials are saved only after the spinner finishes. The warnings about the new default
  // follow only when saving succeeded.
  BRV_TRY_STATUS(save_login_credentials(ctx, confirmed->space_id, confirmed->space_name, confirmed->token));
  warn_after_new_default(ctx, confirmed->space_id);
  return {};
}

}  // namespace brv::commands::shared
