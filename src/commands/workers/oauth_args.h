#pragma once

#include <optional>
#include <string>
#include <variant>

#include "cli/command.h"
#include "cli/matches.h"

// The subcommands of `brv workers oauth`: `show-redirect-url`, `start` and
// `token`.
namespace brv::commands::workers::oauth {

namespace show_redirect_url {
// The command takes no arguments.
struct Args {
  bool operator==(const Args&) const = default;
};
cli::Command args_augment(cli::Command command);
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches);
}  // namespace show_redirect_url

namespace start {
struct Args {
  std::optional<std::string> worker_id{};  // `--worker-id` only; dashed UUID as typed
  std::string key{};                       // the OAuth capability key
  bool json = false;
  bool plain = false;

  bool operator==(const Args&) const = default;
};
cli::Command args_augment(cli::Command command);
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches);
}  // namespace start

namespace token {
struct Args {
  std::optional<std::string> worker_id{};  // `--worker-id` only; dashed UUID as typed
  std::string key{};                       // the OAuth capability key
  bool json = false;
  bool plain = false;  // just the token, for piping

  bool operator==(const Args&) const = default;
};
cli::Command args_augment(cli::Command command);
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches);
}  // namespace token

// One alternative per subcommand: ShowRedirectUrl, Start, Token.
using OauthCommand = std::variant<show_redirect_url::Args, start::Args, token::Args>;

// Adds the three subcommands to the parent `oauth`; the parent's about and
// its required-subcommand settings are the caller's.
cli::Command oauth_commands_augment(cli::Command parent);
cli::ParseResult<OauthCommand> oauth_commands_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::workers::oauth
