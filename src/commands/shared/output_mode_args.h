#pragma once

#include <string>

#include "cli/arg.h"
#include "cli/bind.h"
#include "cli/command.h"
#include "cli/matches.h"
#include "output/output_flags.h"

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
cli::Bindings<output::OutputFlags> output_flags(std::string json_help = kJsonHelp, std::string plain_help = kPlainHelp);

// The long-help text of `auth` and `auth token`: their environment variables.
std::string auth_token_long_help();

// `auth token`.
struct AuthTokenArgs {
  output::OutputFlags output;

  bool operator==(const AuthTokenArgs&) const = default;
  // `--json` and `--plain` ("Output as plain text for piping"); the
  // command's long help is auth_token_long_help().
  static cli::Bindings<AuthTokenArgs> command_line();
};


// `update`.
struct UpdateArgs {
  output::OutputFlags output;
  bool force = false;

  bool operator==(const UpdateArgs&) const = default;
  // `--json`, `--plain` and `--force`.
  static cli::Bindings<UpdateArgs> command_line();
};

}  // namespace brv::commands::shared
