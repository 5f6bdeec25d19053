#pragma once

// Helpers for the tests of the workers argument groups: command lines parsed
// in-process against the workers tree and read with a group's reader.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command.h"
#include "cli/help.h"
#include "cli/parser.h"
#include "commands/workers/workers_tree.h"
#include "unit/commands/shared/arg_test_util.h"

namespace brv::testing {

inline const std::string kLowerWorkerId = "0a1b2c3d-0000-4000-8000-00000000abcd";
inline const std::string kUpperWorkerId = "0A1B2C3D-0000-4000-8000-00000000ABCD";
inline const std::string kWorkerIdRefusal =
    "Expected a UUID. Hint: Pass the worker ID, not the worker name. Run `brv workers list` to look up the correct ID.";

// `brv` > `workers` with the whole workers tree, as the root builds it.
inline cli::Command workers_root() {
  return cli::Command("brv").subcommand(commands::workers::workers_commands_augment(
      cli::Command("workers").about("Manage workers (Beta)").subcommand_required().arg_required_else_help()));
}

inline std::vector<std::string> workers_line(const std::vector<std::string>& words) {
  std::vector<std::string> argv{"brv", "workers"};
  argv.insert(argv.end(), words.begin(), words.end());
  return argv;
}

// The outcome of a parse of `brv workers <words>`.
inline cli::ParseResult<cli::Matches> parse_workers_line(const std::vector<std::string>& words,
                                                         std::map<std::string, std::string> env = {}) {
  return cli::parse(workers_root(), workers_line(words), env_of(std::move(env)));
}

// Parses `brv workers <words>` and hands the matches of the command the
// first word names to `reader`; a parse that stops is returned as is.
template <typename Reader>
auto read_workers_line(Reader reader, const std::vector<std::string>& words,
                       std::map<std::string, std::string> env = {})
    -> decltype(reader(std::declval<const cli::Matches&>())) {
  auto parsed = parse_workers_line(words, std::move(env));
  if (!parsed) return std::move(parsed).error();
  const cli::Matches* workers = parsed->subcommand_matches("workers");
  if (workers == nullptr || workers->subcommand() == nullptr) {
    ADD_FAILURE() << "no subcommand below workers";
    return cli::missing_subcommand_error();
  }
  return reader(workers->subcommand()->matches);
}

// The printed text of `brv workers <words>`, which must stop the parse
// (help, or a usage error).
inline std::string stop_text_of(const std::vector<std::string>& words) {
  auto parsed = parse_workers_line(words);
  EXPECT_FALSE(parsed.ok());
  return parsed.ok() ? std::string("<parsed>") : parsed.error().text();
}

// The help of the command at `path` below `workers`.
inline std::string help_at(const std::vector<std::string>& path, cli::HelpMode mode) {
  std::vector<std::string> full{"workers"};
  full.insert(full.end(), path.begin(), path.end());
  std::optional<std::string> help = cli::render_help_at(workers_root(), full, mode);
  EXPECT_TRUE(help.has_value());
  return help.value_or("");
}

inline bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// A usage-error case: the words after `brv workers`, the kind of error and,
// when not empty, a piece of its message.
struct UsageCase {
  const char* name;
  std::vector<std::string> words;
  cli::ErrorKind kind;
  std::string message_part;
};

inline void expect_usage_errors(const std::vector<UsageCase>& cases) {
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = parse_workers_line(c.words);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().kind(), c.kind) << parsed.error().text();
    EXPECT_EQ(parsed.error().exit_code(), 2);
    if (!c.message_part.empty()) {
      EXPECT_NE(parsed.error().text().find(c.message_part), std::string::npos) << parsed.error().text();
    }
  }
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

// `--help` ends with `section` (and a line feed); `-h` shows no epilogue heading.
inline void expect_long_help_epilogue(std::vector<std::string> path, const std::string& section) {
  std::vector<std::string> long_words = path;
  long_words.push_back("--help");
  const std::string long_help = stop_text_of(long_words);
  EXPECT_TRUE(ends_with(long_help, "\n\n" + section + "\n")) << long_help;
  std::vector<std::string> short_words = std::move(path);
  short_words.push_back("-h");
  const std::string short_help = stop_text_of(short_words);
  EXPECT_EQ(short_help.find("\x1b[1;4m"), std::string::npos) << short_help;
}

}  // namespace brv::testing
