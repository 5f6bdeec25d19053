#pragma once

#include <optional>
#include <string>
#include <variant>

#include "cli/command.h"
#include "cli/matches.h"

// `brv workers oauth`: `show-redirect-url`, `start` and `token`.
namespace brv::commands::workers {

namespace oauth {
namespace show_redirect_url {
// The command takes no arguments.
struct Args {
  bool operator==(const Args&) const = default;
};
}  // namespace show_redirect_url

namespace start {
struct Args {
  std::optional<std::string> worker_id{};  // `--worker-id`, dashed UUID as typed
  std::string key{};                       // the OAuth capability key
  bool json = false;
  bool plain = false;

  bool operator==(const Args&) const = default;
};
}  // namespace start

namespace token {
struct Args {
  std::optional<std::string> worker_id{};  // `--worker-id`, dashed UUID as typed
  std::string key{};                       // the OAuth capability key
  bool json = false;
  bool plain = false;  // just the token, for piping

  bool operator==(const Args&) const = default;
};
}  // namespace token
}  // namespace oauth

// One alternative per subcommand: ShowRedirectUrl, Start, Token.
using OauthCommand = std::variant<oauth::show_redirect_url::Args, oauth::start::Args, oauth::token::Args>;

// The `oauth` group node with its settings, about and subcommands.
cli::Command oauth_command();

cli::Command oauth_start_args_augment(cli::Command command);
cli::Command oauth_token_args_augment(cli::Command command);
cli::ParseResult<oauth::start::Args> oauth_start_args_from_matches(const cli::Matches& matches);
cli::ParseResult<oauth::token::Args> oauth_token_args_from_matches(const cli::Matches& matches);

// Reads the chosen subcommand of `oauth`.
cli::ParseResult<OauthCommand> oauth_commands_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::workers
