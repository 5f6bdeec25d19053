#pragma once

#include <optional>
#include <string>
#include <variant>

#include "cli/bind.h"
#include "cli/command.h"
#include "cli/matches.h"
#include "commands/context_fwd.h"
#include "output/output_flags.h"

// The subcommands of `brv workers oauth`: `show-redirect-url`, `start` and
// `token`.
namespace brv::commands::workers::oauth {

namespace show_redirect_url {
// The command takes no arguments.
struct Args {
  bool operator==(const Args&) const = default;
};

// Token-only client; the service's redirect URI, or the callback URL of the
// web base when the service does not know the endpoint (404). One line.
Status run(Context& ctx, const Args& args);
}  // namespace show_redirect_url

namespace start {
struct Args {
  std::optional<std::string> worker_id{};  // `--worker-id` only; dashed UUID as typed
  std::string key{};                       // the OAuth capability key
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// Starts the flow; always the redirect notice; then the JSON answer, the
// authorization URL alone, or (table) the browser opened on it with the
// visit instructions on standard error.
Status run(Context& ctx, const Args& args);
}  // namespace start

namespace token {
struct Args {
  std::optional<std::string> worker_id{};  // `--worker-id` only; dashed UUID as typed
  std::string key{};                       // the OAuth capability key
  output::OutputFlags output{};  // plain: just the token, for piping

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// The token as pretty JSON, the token alone, or ACCESS TOKEN and EXPIRES AT
// rows with values from column 15.
Status run(Context& ctx, const Args& args);
}  // namespace token

// One alternative per subcommand: ShowRedirectUrl, Start, Token.
using OauthCommand = std::variant<show_redirect_url::Args, start::Args, token::Args>;

// Adds the three subcommands to the parent `oauth`; the parent's about and
// its required-subcommand settings are the caller's.
cli::Command oauth_commands_augment(cli::Command parent);
cli::ParseResult<OauthCommand> oauth_commands_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::workers::oauth
