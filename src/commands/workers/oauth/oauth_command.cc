/*
 * Implements the three OAuth subcommands of workers: show-redirect-url, start and token. Each run
 * first checks the workers environment and builds an API client. show-redirect-url uses a
 * token-only client, while start and token also resolve the worker ID and use a session client.
 * Text from the server passes through sanitize_server_text before it is printed, and JSON mode
 * writes the response record instead.
 */
#include "commands/workers/oauth/oauth_command.h"

#include <fmt/format.h>

#include "api/endpoint_calls.h"
#include "commands/shared/workers_prologue.h"
#include "config/environment.h"
#include "output/json_print.h"
#include "output/server_text.h"
#include "platform/browser.h"

namespace brv::commands::workers::oauth {

std::string oauth_callback_url(std::string_view base_url) {
  while (!base_url.empty() && base_url.back() == '/') base_url.remove_suffix(1);
  std::string url(base_url);
  url += "/workers/oauth/callback";
  return url;
}

std::string redirect_moved_warning() {
  return fmt::format(
      "Brivel recently moved the OAuth redirect URL from {} to {}. If reauthorization fails, update the redirect "
      "URL in your integration to the one printed by `brv workers oauth show-redirect-url`, then re-run this "
      "command.",
      config::kFormerWebDomain, config::kCurrentWebDomain);
}

namespace show_redirect_url {

Status run(Context& ctx, const Args&) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  BRV_TRY(api::ApiClient client, shared::token_only_client(ctx));
  std::string url;
  Result<records::GetOauthRedirectUriResponse> answer = api::get_oauth_redirect_uri(client);
  if (answer) {
    url = output::sanitize_server_text(answer->redirect_uri);
  } else if (answer.error().is_not_found()) {
    url = oauth_callback_url(client.base_url);
  } else {
    return std::move(answer).error();
  }
  return ctx.write_stdout(ctx.url_text(url, false) + "\n");
}

}  // namespace show_redirect_url

namespace start {

Status run(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  BRV_TRY(std::string worker_id, shared::resolve_worker_id(ctx, args.worker_id));
  BRV_TRY(api::ApiClient client, shared::session_client(ctx));
  BRV_TRY(records::StartOauthResponse response, api::start_oauth(client, worker_id, args.key));
  // Printed only after start_oauth succeeds, and in every output mode, including JSON.
  ctx.warning(redirect_moved_warning());

  const output::OutputMode mode = ctx.output_mode(args.output);
  if (mode == output::OutputMode::Json) {
    output::StdoutLock out = ctx.lock_stdout();
    return output::write_json_record(out, response, "Failed to serialize OAuth response");
  }
  const std::string url = output::sanitize_server_text(response.authorization_url);
  if (mode == output::OutputMode::Plain) return ctx.write_stdout(url + "\n");

  // The browser gets the authorization URL as received, while every printed copy is the sanitized
  // one.
  if (!platform::open_browser(response.authorization_url, ctx.browser_options())) {
    ctx.warning("Could not open browser automatically. Please visit:\n  " + url);
  }
  // The success line and the fallback instructions are printed whether or not the browser opened.
  ctx.success("Opening browser to complete OAuth flow...");
  (void)ctx.stderr_stream().write("\nIf the browser did not open, visit:\n  " + ctx.url_text(url, true) +
                                  "\n\nAfter completing the flow in your browser, return to the CLI.\n");
  return {};
}

}  // namespace start

namespace token {

Status run(Context& ctx, const Args& args) {
  BRV_TRY_STATUS(shared::check_workers_environment(ctx));
  BRV_TRY(std::string worker_id, shared::resolve_worker_id(ctx, args.worker_id));
  BRV_TRY(api::ApiClient client, shared::session_client(ctx));
  BRV_TRY(records::GetOauthTokenResponse response, api::get_oauth_token(client, worker_id, args.key));

  const output::OutputMode mode = ctx.output_mode(args.output);
  if (mode == output::OutputMode::Json) {
    output::StdoutLock out = ctx.lock_stdout();
    return output::write_json_record(out, response, "Failed to serialize OAuth token response");
  }
  const std::string token = output::sanitize_server_text(response.access_token);
  if (mode == output::OutputMode::Plain) return ctx.write_stdout(token + "\n");
  std::string text = "ACCESS TOKEN  " + token + "\n";
  // Shown only when the response carries an expiry. Both labels are padded to 14 characters, so
  // the expiry lines up under the token.
  if (response.expires_at) text += "EXPIRES AT    " + output::sanitize_server_text(*response.expires_at) + "\n";
  return ctx.write_stdout(text);
}

}  // namespace token

}  // namespace brv::commands::workers::oauth
