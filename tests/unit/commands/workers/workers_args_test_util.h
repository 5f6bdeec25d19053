#pragma once

// The workers tree for the tests of its argument groups, and the texts they
// share.

#include <string>

#include "cli/command.h"
#include "commands/workers/workers_tree.h"
#include "support/command_line.h"

namespace brv::testing {

inline const std::string kLowerWorkerId = "0a1b2c3d-0000-4000-8000-00000000abcd";
inline const std::string kUpperWorkerId = "0A1B2C3D-0000-4000-8000-00000000ABCD";
inline const std::string kWorkerIdRefusal =
    "Expected a UUID. Hint: Pass the worker ID, not the worker name. Run `brv workers list` to look up the correct ID.";

// `brv` > `workers` with the whole workers tree, as the root builds it.
inline cli::Command workers_root() {
  return cli::Command("brv").subcommand(commands::workers::workers_commands_augment(
      cli::subcommand_group(cli::Command("workers").about("Manage workers (Beta)"))));
}

// `brv workers …`
inline const CommandLine& workers_line() {
  static const CommandLine line(workers_root(), {"workers"});
  return line;
}

// The standard environment section of long help, byte for byte.
inline const std::string kStandardEnvSection =
    "\x1b[1;4mEnvironment Variables:\x1b[0m\n"
    "  BRIVEL_API_TOKEN            API token for authentication (overrides keychain)\n"
    "  BRIVEL_BASE_URL             Base URL for workers requests (default varies by --env)\n"
    "  BRIVEL_ENV                  Environment to target: local, dev, stg, prod (same as --env)\n"
    "  BRIVEL_KEYRING              Set to 0 to store auth in ~/.config/brivel/auth.json (owner-only) instead of the "
    "OS keychain\n"
    "  BRIVEL_WORKERS_CONFIG_FILE  Path to workers.json config file (same as --workers-config-file)\n"
    "  BRIVEL_WORKSPACE_ID         Workspace ID to operate on (overrides config default)";

}  // namespace brv::testing
