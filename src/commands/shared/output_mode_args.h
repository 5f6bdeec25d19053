#pragma once

#include <string>

#include "cli/arg.h"
#include "cli/bind.h"
#include "cli/command.h"
#include "cli/matches.h"
#include "commands/shared/output_flags.h"

// The output-mode switches `--json` and `--plain`. Each command that prints a
// result declares them itself, never as global options; where both are
// declared each conflicts with the other.
namespace brv::commands::shared {

inline constexpr const char* kJsonHelp = "Output as JSON";
inline constexpr const char* kPlainHelp = "Output as tab-separated values with no headers";

// `--json`, conflicting with `plain`.
cli::Arg json_arg(std::string help = kJsonHelp);
// `--plain`, conflicting with `json`.
cli::Arg plain_arg(std::string help = kPlainHelp);
// `--json` for a command that has no `--plain`: no conflict. An empty help
// leaves the switch without a help text.
cli::Arg json_only_arg(std::string help = kJsonHelp);

// `--json` then `--plain` (json_arg, plain_arg) bound to an OutputFlags member:
//   cli::bind(&Args::output, shared::output_flags())
cli::Bindings<OutputFlags> output_flags(std::string json_help = kJsonHelp, std::string plain_help = kPlainHelp);

// The long-help text of `auth` and `auth token`: their environment variables.
std::string auth_token_long_help();

// `auth token`.
struct AuthTokenArgs {
  bool json = false;
  bool plain = false;

  bool operator==(const AuthTokenArgs&) const = default;
};

// Adds `--json`, `--plain` ("Output as plain text for piping") and the long-help text.
cli::Command auth_token_args_augment(cli::Command command);
cli::ParseResult<AuthTokenArgs> auth_token_args_from_matches(const cli::Matches& matches);

// `update`.
struct UpdateArgs {
  bool json = false;
  bool plain = false;
  bool force = false;

  bool operator==(const UpdateArgs&) const = default;
};

// Adds `--json`, `--plain` and `--force`.
cli::Command update_args_augment(cli::Command command);
cli::ParseResult<UpdateArgs> update_args_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::shared
