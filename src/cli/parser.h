#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cli/matches.h"
#include "cli/outcome.h"

namespace brv::cli {

// Reads one environment variable; none when it is not set. The program hands
// in the run's environment (main::env_lookup).
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// Parses `argv` (argv[0] is the program name and is skipped) against the
// tree rooted at `root`. Returns the matches, or the outcome that stopped the
// parse: help or version (stdout, exit 0), or a usage error naming the
// offending argument (stderr, exit 2). Nothing is printed.
//
// Rules: options are looked up in the current command, then in the global
// arguments of its ancestors; "--" ends the options and opens the last
// positional; a word naming a subcommand enters it; `help <path>` prints the
// long help of that subcommand. After the whole line is read each command is
// checked from the root down: arguments required else help, a required
// subcommand, environment fallbacks, defaults, conflicts, required arguments
// and requirements.
ParseResult<Matches> parse(const Command& root, const std::vector<std::string>& argv, const EnvLookup& env);

// The lenient pre-parse: parses `argv` against a copy of the root's own
// arguments only, taking the first positional word as the name of an unknown
// subcommand and leaving the rest unread. Returns that name; none when the
// line has none or the parse stops (an error, help or version), in which case
// nothing is reported.
std::optional<std::string> lenient_subcommand(const Command& root, const std::vector<std::string>& argv,
                                              const EnvLookup& env);

// The parser's "unrecognized subcommand '<name>'" usage error, shown against
// `root` (its usage line).
ParseOutcome invalid_subcommand_error(const Command& root, std::string_view name);

}  // namespace brv::cli
