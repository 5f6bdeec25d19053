#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "cli/bind.h"
#include "cli/command.h"
#include "commands/context_fwd.h"
#include "cli/matches.h"
#include "commands/shared/output_mode_args.h"

// The arguments of the sign-in and token commands: `auth`, `login`,
// `tokens`, `logout` and `whoami`. Each record declares its arguments with
// its bindings; each builder takes the command the root created (name and
// about set) and adds those arguments, its subcommands and texts; each
// reader turns that command's matches into its record.
namespace brv::commands::shared {

namespace auth {
// `auth token`: the output-mode pair.
using AuthCommand = std::variant<AuthTokenArgs>;
struct Args {
  AuthCommand command;
  bool operator==(const Args&) const = default;
};
}  // namespace auth

// `login poll`, the second step of the two-step login.
enum class LoginCommand { Poll };

struct LoginArgs {
  bool no_browser = false;
  std::optional<LoginCommand> command;
  bool operator==(const LoginArgs&) const = default;
  // `--no-browser`, then `poll` when it was given.
  static cli::Bindings<LoginArgs> command_line();
};

namespace tokens {
namespace rotate {
struct Args {
  std::optional<std::string> client_id;
  std::optional<std::filesystem::path> private_key;
  std::optional<std::string> key_id;
  std::optional<std::filesystem::path> token_file;
  output::OutputFlags output;
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// commands/tokens/rotate.h.
Status run(Context& ctx, const Args& args);
}  // namespace rotate

using TokensCommand = std::variant<rotate::Args>;
struct Args {
  TokensCommand command;
  bool operator==(const Args&) const = default;
};
}  // namespace tokens

struct LogoutArgs {
  bool all_environments = false;
  bool operator==(const LogoutArgs&) const = default;
  static cli::Bindings<LogoutArgs> command_line();
};

namespace whoami {
struct Args {
  output::OutputFlags output;
  std::optional<std::string> brivel_version;
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};
}  // namespace whoami

cli::Command auth_args_augment(cli::Command command);
cli::ParseResult<auth::Args> auth_command_from_matches(const cli::Matches& matches);

cli::Command login_args_augment(cli::Command command);
cli::ParseResult<LoginArgs> login_args_from_matches(const cli::Matches& matches);

cli::Command tokens_args_augment(cli::Command command);
cli::ParseResult<tokens::Args> tokens_command_from_matches(const cli::Matches& matches);

cli::Command logout_args_augment(cli::Command command);
cli::ParseResult<LogoutArgs> logout_args_from_matches(const cli::Matches& matches);

cli::Command whoami_args_augment(cli::Command command);
cli::ParseResult<whoami::Args> whoami_args_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::shared
