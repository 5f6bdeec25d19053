#pragma once

// Command lines parsed in-process for the tests of argument trees: a root
// command and the words every line of a test starts with (`brv workers
// sync …`), parsed, read with a group's reader, checked for the usage errors
// they stop with, and the help texts they print.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "cli/command.h"
#include "cli/help.h"
#include "cli/matches.h"
#include "cli/outcome.h"
#include "cli/parser.h"

namespace brv::testing {

using Words = std::vector<std::string>;
using EnvVars = std::map<std::string, std::string>;

// `brv` followed by `words`.
Words brv_argv(const Words& words);

// An environment made of the given variables only.
cli::EnvLookup env_of(EnvVars vars);

// The words joined by single spaces, for traces.
std::string joined(const Words& words);

bool ends_with(std::string_view text, std::string_view tail);

// The first word of each row of a help section ("Commands", "Options").
Words help_section(const std::string& help, const std::string& title);

// The matches of the subcommand reached by `path`; fails the test when the
// parse did not reach it.
const cli::Matches& matches_at(const cli::Matches& root, const Words& path);

// The text of a parse that stopped, or a marker when it did not stop.
std::string stop_text(const cli::ParseResult<cli::Matches>& result);

// The help of the command at `path` below `root`; fails the test when there
// is none.
std::string help_at(const cli::Command& root, const Words& path, cli::HelpMode mode);

// A refused command line: the kind of stop and, when not empty, a piece of
// its message. A case may carry a name for the trace; otherwise its words
// name it.
struct UsageCase {
  UsageCase(Words words, cli::ErrorKind kind, std::string message_part = "")
      : words(std::move(words)), kind(kind), message_part(std::move(message_part)) {}
  UsageCase(const char* name, Words words, cli::ErrorKind kind, std::string message_part)
      : name(name), words(std::move(words)), kind(kind), message_part(std::move(message_part)) {}

  std::string name;
  Words words;
  cli::ErrorKind kind;
  std::string message_part;
};

// A command line and the record it reads to. (A constructor, not a default
// member initializer: g++ 12 leaves the map's constructor undefined when a
// large table of these aggregates needs it.)
template <typename Record>
struct ReadCase {
  ReadCase(Words words, Record expected, EnvVars env = {})
      : words(std::move(words)), expected(std::move(expected)), env(std::move(env)) {}

  Words words;
  Record expected;
  EnvVars env;
};

// `brv <prefix…> <words…>` parsed against `root`.
class CommandLine {
 public:
  explicit CommandLine(cli::Command root, Words prefix = {});

  const cli::Command& root() const { return *root_; }

  // The same root with `word` added to the prefix.
  CommandLine under(std::string word) const;

  // The whole argument vector: `brv`, the prefix, then `words`.
  Words argv(const Words& words) const;

  cli::ParseResult<cli::Matches> parse(const Words& words, EnvVars env = {}) const;

  // The printed text of a line that must stop the parse (help, or a usage
  // error).
  std::string stop_text(const Words& words, EnvVars env = {}) const;

  // The help of the command at `path` below the prefix.
  std::string help_at(const Words& path, cli::HelpMode mode) const;

  // Parses the line and hands the matches of the command the prefix ends at
  // to `reader`; a parse that stops is returned as is.
  template <typename Reader>
  auto read(Reader reader, const Words& words, EnvVars env = {}) const
      -> decltype(reader(std::declval<const cli::Matches&>())) {
    auto parsed = parse(words, std::move(env));
    if (!parsed) return std::move(parsed).error();
    const cli::Matches* at = end_of_prefix(*parsed);
    if (at == nullptr) return cli::missing_subcommand_error();
    return reader(*at);
  }

  // Parses the line and hands the matches of the subcommand its first word
  // chooses (by name or alias) to `reader`: a group's reader on `brv
  // workers <group> …`.
  template <typename Reader>
  auto read_subcommand(Reader reader, const Words& words, EnvVars env = {}) const
      -> decltype(reader(std::declval<const cli::Matches&>())) {
    return read(
        [&reader](const cli::Matches& at) -> decltype(reader(at)) {
          if (at.subcommand() == nullptr) {
            ADD_FAILURE() << "no subcommand below the prefix";
            return cli::missing_subcommand_error();
          }
          return reader(at.subcommand()->matches);
        },
        words, std::move(env));
  }

  // Each line reads to its record (records compared with ==; a variant
  // also by the alternative it holds).
  template <typename Reader, typename Record>
  void expect_reads(Reader reader, const std::vector<ReadCase<Record>>& cases) const {
    for (const ReadCase<Record>& c : cases) {
      SCOPED_TRACE(joined(c.words));
      auto result = read(reader, c.words, c.env);
      ASSERT_TRUE(result.ok()) << result.error().text();
      if constexpr (is_variant<Record>::value) {
        EXPECT_EQ(result->index(), c.expected.index());
      }
      EXPECT_TRUE(*result == c.expected);
    }
  }

  // Each line stops the parse with its kind of usage error, exit code 2 and,
  // when given, a message containing the case's piece.
  void expect_usage_errors(const std::vector<UsageCase>& cases) const;

  // `--help` at `path` ends with `section` (and a line feed); `-h` shows no
  // epilogue heading.
  void expect_long_help_epilogue(const Words& path, const std::string& section) const;

 private:
  template <typename T>
  struct is_variant : std::false_type {};
  template <typename... Ts>
  struct is_variant<std::variant<Ts...>> : std::true_type {};

  // The matches of the prefix's last command, or null (and a failure).
  const cli::Matches* end_of_prefix(const cli::Matches& parsed) const;

  std::shared_ptr<const cli::Command> root_;
  Words prefix_;
};

}  // namespace brv::testing
