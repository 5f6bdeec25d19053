/*
 * Holds the sign-in steps that login shares: spotting duplicate workspace names, saving a redeemed
 * login as the environment's default, switching the default to a cached workspace that has a
 * keychain token, and the full browser login. browser_login starts a session, tries to open the
 * browser, shows the verification code on standard error and waits under a spinner for
 * redeem_login. On confirmation it calls save_login_credentials, whose three writes run in order
 * and stop at the first failure.
 */
#include "commands/login/sign_in_steps.h"

#include <algorithm>
#include <string>
#include <variant>

#include "api/http_client.h"
#include "api/sign_in_calls.h"
#include "config/credentials.h"
#include "config/global_config.h"
#include "output/color_stream.h"
#include "output/server_text.h"
#include "output/spinner.h"
#include "output/status.h"
#include "platform/browser.h"

namespace brv::commands::login {

bool has_duplicate_workspace_names(const std::vector<config::WorkspaceEntry>& entries) {
  // Fewer than two entries cannot hold a repeat.
  if (entries.size() < 2) return false;
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (const auto& entry : entries) names.push_back(entry.name);
  // Sorting a copy puts equal names next to each other, so one adjacent_find pass finds any repeat
  // (e.g. {B, A, B} sorts to {A, B, B}). The caller's entries keep their order.
  std::sort(names.begin(), names.end());
  return std::adjacent_find(names.begin(), names.end()) != names.end();
}

Status save_login_credentials(const config::Env& env, config::Environment environment, std::string_view workspace_id,
                              std::string_view workspace_name, std::string_view token) {
  // Each step runs only after the one before it succeeded. A failure after the token is stored
  // leaves the token saved without the cache entry or the default.
  BRV_TRY_STATUS(config::store_saved_token(env, workspace_id, token));
  BRV_TRY_STATUS(
      config::cache_workspace(env, environment, std::string(workspace_id), std::string(workspace_name)));
  return config::set_default_workspace(env, environment, std::string(workspace_id));
}

Result<bool> report_default_workspace(const config::Env& env, config::Environment environment,
                                      const config::ProjectFileOverride& project_file,
                                      const config::WorkspaceEntry& entry) {
  BRV_TRY(auto token, config::load_keychain_token(env, entry.id));
  // With no keychain token this returns false before changing anything, letting the caller fall
  // back to the browser. A failed keychain read is an error, not false.
  if (!token) return false;
  BRV_TRY_STATUS(config::set_default_workspace(env, environment, entry.id));
  output::print_success("Default workspace set to " + output::sanitize_server_text(entry.name));
  config::warn_default_workspace_overridden(env, environment, project_file, entry.id);
  config::note_token_env_precedence(env);
  return true;
}

namespace {

// The code is wrapped in the ANSI bold and reset sequences so it stands out in the terminal.
void show_verification_code(std::string_view code) {
  output::ColorStream err = output::ColorStream::for_stderr();
  // A failed write to standard error is not worth failing the login for.
  (void)err.write_pieces({"\n  Opening browser to log in. Confirm that this verification code matches\n"
                          "  what you see in the browser:\n\n    \x1b[1m",
                          code, "\x1b[0m\n\n"});
}

}  // namespace

Status browser_login(const config::RunContext& context, const config::Services& services) {
  const std::string base_url = config::web_base_url(services.env, context.environment);
  // Builds its own client with the login timeout rather than taking one from a context.
  const brv::api::HttpClient client = brv::api::build_http_client(brv::api::kLoginClientTimeout);
  BRV_TRY(records::LoginInitResponse session, brv::api::start_login(client, base_url));

  // Failing to open the browser only warns and prints the URL; the login goes on because the user
  // can still open it by hand.
  if (!platform::open_browser(session.browser_url).ok()) {
    output::print_warning("Could not open browser automatically. Please visit:\n  " +
                          output::sanitize_server_text(session.browser_url));
  }
  show_verification_code(output::sanitize_server_text(session.verification_code));

  output::Spinner spinner = output::start_spinner("Waiting for confirmation...");
  auto redeemed = brv::api::redeem_login(client, base_url, session.session_id, services.clock);
  if (!redeemed) {
    // The spinner is cleared before any error return, so its line does not remain above the error
    // message.
    spinner.finish_and_clear();
    return std::move(redeemed).error();
  }
  const auto* confirmed = std::get_if<records::LoginRedeemConfirmed>(&*redeemed);
  if (!confirmed) {
    spinner.finish_and_clear();
    // An expired session gets its own message. Every other unconfirmed outcome is reported as a
    // failed login.
    if (std::holds_alternative<records::LoginRedeemExpired>(*redeemed)) {
      return CliError::make(CliError::Kind::Auth, "Login session expired. Please try again.");
    }
    return CliError::make(CliError::Kind::Auth, "Login failed. Please try again.");
  }
  spinner.finish_with_message("Authenticated!");

  BRV_TRY_STATUS(save_login_credentials(services.env, context.environment, confirmed->space_id,
                                        confirmed->space_name, confirmed->token));
  // These notices come only after the credentials were saved.
  config::warn_default_workspace_overridden(services.env, context.environment, context.project_file,
                                            confirmed->space_id);
  config::note_token_env_precedence(services.env);
  return {};
}

}  // namespace brv::commands::login
