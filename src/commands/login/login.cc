/*
 * Runs `brv login` and `brv login poll`. run sends the poll subcommand to run_login_poll, sends
 * --no-browser or non-interactive runs to start_two_step_login, and otherwise offers the
 * environment's cached workspaces in a picker that can fall back to the shared browser login. The
 * two-step start opens a session, stores its id with the current Unix time as the pending login,
 * and prints the URL, verification code and poll command. A later run_login_poll holds the
 * pending-login lock, redeems that id, saves the credentials and only then deletes the pending
 * login.
 */
#include "commands/login/login.h"

#include <chrono>
#include <variant>

#include "api/sign_in_calls.h"
#include "commands/shared/sign_in_steps.h"
#include "commands/shared/workspace_picker.h"
#include "config/pending_login.h"
#include "config/session.h"
#include "config/workspaces_cache.h"
#include "output/server_text.h"

namespace brv::commands::login {

namespace {

// Used after failures that keep the pending login (a redeem error or an outcome that is neither
// confirmed nor expired), so a second poll can still redeem it.
constexpr const char* kPollAgainHint = "Run 'brv login poll' to try again, or 'brv login' to start a new session.";

CliError session_expired() {
  return error::auth_error("Login session expired.", "Run 'brv login' to start a new one.");
}

// Deletes the pending login, then reports it expired (or the delete error).
CliError forget_expired_login(const config::Env& env) {
  // Deleting first makes a later poll report that no pending login exists, instead of trying the
  // expired session again. A failed delete returns its own error and leaves the file in place.
  Status deleted = config::delete_pending_login(env);
  if (!deleted) return std::move(deleted).error();
  return session_expired();
}

}  // namespace

std::string poll_command_text(config::Environment environment) {
  std::string text = "brv login poll";
  // Only non-Prod environments get the flag, so the printed command names the same environment the
  // session was started in.
  if (environment != config::Environment::Prod) {
    text += " --env ";
    text += config::environment_text(environment);
  }
  return text;
}

std::uint64_t unix_seconds(const Context& ctx) {
  auto since_epoch = ctx.clock().now().time_since_epoch();
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  // A clock set before 1970 gives a negative count, which is clamped to 0 so the unsigned cast
  // cannot wrap to a huge number.
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

Status run(Context& ctx, const Args& args) {
  (void)ctx.run_context();
  // The poll subcommand is checked first, so `login poll` runs whatever --no-browser or the
  // terminal state says.
  if (args.command == shared::LoginCommand::Poll) return run_login_poll(ctx);
  if (args.no_browser || !ctx.interactive()) return start_two_step_login(ctx);
  return choose_login_workspace(ctx, ctx.prompt_terminal());
}

Status choose_login_workspace(Context& ctx, const output::PromptTerminal& terminal) {
  const config::RunContext& context = ctx.run_context();
  BRV_TRY(auto entries, config::list_cached_workspaces(ctx.env(), context.environment));
  // With nothing cached there is nothing to pick, so the browser login starts directly.
  if (entries.empty()) return shared::browser_login(ctx);

  std::vector<std::string> items;
  items.reserve(entries.size() + 1);
  const bool duplicates = shared::has_duplicate_workspace_names(entries);
  // When any two workspaces share a name, every item gets its id appended (e.g. "Team (a1)" and
  // "Team (b2)") so the choices can be told apart.
  for (const auto& entry : entries) items.push_back(duplicates ? entry.name + " (" + entry.id + ")" : entry.name);
  // This extra last item makes any index at or past entries.size() mean "new workspace", which the
  // check after select relies on.
  items.emplace_back(kLogInToNewWorkspace);
  const std::size_t default_index =
      shared::default_workspace_index(ctx.env(), context.environment, entries);

  BRV_TRY(std::size_t chosen, output::select("Select a workspace", items, default_index, terminal));
  if (chosen >= entries.size()) return shared::browser_login(ctx);

  BRV_TRY(bool switched, shared::report_default_workspace(ctx, entries[chosen]));
  if (switched) return {};
  // false means the chosen workspace was not made the default, which the warning puts down to a
  // missing token, so the browser login takes over.
  ctx.warning("Token not found for this workspace. Starting browser login...");
  return shared::browser_login(ctx);
}

Status start_two_step_login(Context& ctx) {
  const config::RunContext& context = ctx.run_context();
  const std::string base_url = config::web_base_url(ctx.env(), context.environment);
  const api::HttpClient client = ctx.http(api::kLoginClientTimeout);
  BRV_TRY(records::LoginInitResponse session, api::start_login(client, base_url));
  // The start time is stored with the session id so the poll can tell whether it expired. A failed
  // write stops here, before any instructions are printed that point at a session the poll could
  // not find.
  BRV_TRY_STATUS(config::write_pending_login(ctx.env(), session.session_id, unix_seconds(ctx)));

  const std::string poll = poll_command_text(context.environment);
  std::string text;
  text += "Open this URL in your browser to log in:\n\n";
  // Server-provided text goes through sanitize_server_text before it reaches the terminal.
  text += "  " + ctx.url_text(output::sanitize_server_text(session.browser_url), /*to_stderr=*/false) + "\n\n";
  text += "Confirm that this verification code matches what you see in the browser:\n\n";
  text += "  " + output::sanitize_server_text(session.verification_code) + "\n\n";
  text += "Then run this command to complete login:\n\n";
  text += "  " + poll + "\n\n";
  // The instructions are a single write; if it fails, the hint below is never shown.
  BRV_TRY_STATUS(ctx.write_stdout(text));
  ctx.hint("For agents: You must show the URL above to the user to click, then run `" + poll +
           "`. The poll command will wait for the user to confirm in the browser and exit once login is "
           "complete. Do not ask the user before polling \u2014 they have already requested to log in.");
  return {};
}

Status run_login_poll(Context& ctx) {
  const config::RunContext& context = ctx.run_context();
  // One poll at a time redeems a pending login; a poll that waited finds it
  // gone once the first has finished.
  BRV_TRY(std::optional<platform::FileLock> pending_lock, config::lock_pending_login(ctx.env()));
  // The pending login is read only after the lock is held, so a poll that waited sees the state
  // the previous poll left.
  BRV_TRY(auto pending, config::read_pending_login(ctx.env()));
  if (!pending) {
    return error::auth_error("No pending login session found.", "Run 'brv login' first to start a new login session.");
  }
  // Expiry is checked locally against the stored start time, before any network call.
  if (config::pending_login_expired(*pending, unix_seconds(ctx))) return forget_expired_login(ctx.env());

  const std::string base_url = config::web_base_url(ctx.env(), context.environment);
  const api::HttpClient client = ctx.http(api::kLoginClientTimeout);
  auto redeemed = api::redeem_login(client, base_url, pending->session_id, ctx.clock());
  // A failed redeem keeps the pending login, so the hint's suggestion to poll again can work.
  if (!redeemed) return std::move(redeemed).error().with_hint(kPollAgainHint);
  if (std::holds_alternative<records::LoginRedeemExpired>(*redeemed)) return forget_expired_login(ctx.env());
  const auto* confirmed = std::get_if<records::LoginRedeemConfirmed>(&*redeemed);
  // Any outcome other than confirmed or expired also keeps the pending login.
  if (!confirmed) return error::auth_error("Login was not completed in time.", kPollAgainHint);

  // The redeemed token is saved before the pending login goes: a failed
  // save leaves the pending login for the retry the hint suggests.
  BRV_TRY_STATUS(shared::save_login_credentials(ctx, confirmed->space_id, confirmed->space_name, confirmed->token));
  BRV_TRY_STATUS(config::delete_pending_login(ctx.env()));
  ctx.success("Logged in to workspace " + output::sanitize_server_text(confirmed->space_name));
  // Called only after the save and the delete both succeeded.
  shared::warn_after_new_default(ctx, confirmed->space_id);
  return {};
}

}  // namespace brv::commands::login
