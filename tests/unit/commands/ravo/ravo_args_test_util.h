#pragma once

// The ravo tree for the tests of its argument records, and the environment
// section that ends its long help.

#include <string>

#include "cli/command.h"
#include "commands/ravo/ravo_tree.h"
#include "support/command_line.h"

namespace brv::testing {

// `brv` > `ravo` with the whole ravo tree, as the root builds it.
inline cli::Command ravo_root() {
  return cli::Command("brv").subcommand(commands::ravo::ravo_command_augment(cli::Command("ravo"))
                                            .subcommand_required()
                                            .arg_required_else_help()
                                            .about("Manage Brivel Ravo (alpha)")
                                            .after_long_help(commands::ravo::ravo_after_help()));
}

// `brv ravo …`, read into a RavoCommand with `ravo_line().read(kReadRavo, words)`.
inline const CommandLine& ravo_line() {
  static const CommandLine line(ravo_root(), {"ravo"});
  return line;
}

inline constexpr auto kReadRavo = &commands::ravo::ravo_command_from_matches;

using RavoReadCase = ReadCase<commands::ravo::RavoCommand>;

// The environment section that ends every ravo long help, byte for byte.
inline const std::string kRavoEnvSection =
    "\x1b[1;4mEnvironment Variables:\x1b[0m\n"
    "  BRIVEL_API_TOKEN            API token for authentication (overrides keychain)\n"
    "  BRIVEL_BASE_URL             Base URL for Ravo requests (default varies by --env)\n"
    "  BRIVEL_CLI_EXPERIMENTS      Experiments to enable; set to ravo to enable this alpha (overrides user config)\n"
    "  BRIVEL_ENV                  Environment to target: local, dev, stg, prod (same as --env)\n"
    "  BRIVEL_KEYRING              Set to 0 to store auth in ~/.config/brivel/auth.json (owner-only) instead of the "
    "OS keychain\n"
    "  BRIVEL_WORKERS_CONFIG_FILE  Path to workers.json config file (same as --workers-config-file)\n"
    "  BRIVEL_WORKSPACE_ID         Workspace ID to operate on (overrides config default)";

}  // namespace brv::testing
