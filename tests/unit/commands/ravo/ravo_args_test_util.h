#pragma once

// Helpers for the tests of the ravo argument records: command lines parsed
// in-process against the ravo tree and read with the tree's reader.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command.h"
#include "cli/help.h"
#include "cli/parser.h"
#include "commands/ravo/ravo_tree.h"
#include "unit/commands/shared/arg_test_util.h"

// Kept in their own namespace: the helpers of other families use some of the
// same names with other shapes.
namespace brv::testing::ravo {

// `brv` > `ravo` with the whole ravo tree, as the root builds it.
inline cli::Command ravo_root() {
  return cli::Command("brv").subcommand(commands::ravo::ravo_command_augment(cli::Command("ravo"))
                                            .subcommand_required()
                                            .arg_required_else_help()
                                            .about("Manage Brivel Ravo (alpha)")
                                            .after_long_help(commands::ravo::ravo_after_help()));
}

inline std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// The outcome of a parse of `brv ravo <words>`.
inline cli::ParseResult<cli::Matches> parse_ravo_line(const std::vector<std::string>& words,
                                                      std::map<std::string, std::string> env = {}) {
  std::vector<std::string> argv{"brv", "ravo"};
  argv.insert(argv.end(), words.begin(), words.end());
  return cli::parse(ravo_root(), argv, env_of(std::move(env)));
}

// `brv ravo <words>` parsed and read into a RavoCommand.
inline cli::ParseResult<commands::ravo::RavoCommand> read_ravo_line(const std::vector<std::string>& words,
                                                                    std::map<std::string, std::string> env = {}) {
  auto parsed = parse_ravo_line(words, std::move(env));
  if (!parsed) return std::move(parsed).error();
  const cli::Matches* ravo = parsed->subcommand_matches("ravo");
  if (ravo == nullptr) {
    ADD_FAILURE() << "no ravo matches";
    return cli::missing_subcommand_error();
  }
  return commands::ravo::ravo_command_from_matches(*ravo);
}

// A command line and the record it reads to.
struct ReadCase {
  std::vector<std::string> words;
  commands::ravo::RavoCommand expected;
  std::map<std::string, std::string> env = {};
};

inline void expect_reads(const std::vector<ReadCase>& cases) {
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(joined(c.words));
    auto result = read_ravo_line(c.words, c.env);
    ASSERT_TRUE(result.ok()) << result.error().text();
    EXPECT_EQ(result->index(), c.expected.index());
    EXPECT_TRUE(*result == c.expected);
  }
}

// A refused command line: the kind of stop and, when not empty, a piece of
// its message.
struct UsageCase {
  std::vector<std::string> words;
  cli::ErrorKind kind;
  std::string message_part = "";
};

inline void expect_usage_errors(const std::vector<UsageCase>& cases) {
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(joined(c.words));
    auto parsed = parse_ravo_line(c.words);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().kind(), c.kind) << parsed.error().text();
    EXPECT_EQ(parsed.error().exit_code(), 2);
    if (!c.message_part.empty()) {
      EXPECT_NE(parsed.error().text().find(c.message_part), std::string::npos) << parsed.error().text();
    }
  }
}

// The text printed for `brv ravo <words>` when the parse stops there.
inline std::string ravo_stop_text(const std::vector<std::string>& words) {
  auto parsed = parse_ravo_line(words);
  EXPECT_FALSE(parsed.ok()) << joined(words);
  return parsed.ok() ? std::string("<parsed>") : parsed.error().text();
}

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

}  // namespace brv::testing::ravo
