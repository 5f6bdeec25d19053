#pragma once

// The ravo tree for the tests of its argument records.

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

}  // namespace brv::testing
