/*
 * In-process helpers for parsing `brv` argument lines against a command tree in tests. The free
 * functions build argument vectors and environments, join words for traces and pick rows out of
 * help text. CommandLine holds an immutable root that copies share, plus a prefix of words; every
 * parse sends `brv`, the prefix and the test's words through cli::parse, with an environment made
 * only of the given variables. Problems are recorded through gtest macros rather than thrown, so
 * after recording a failure a helper returns a fallback: the root matches, an empty help,
 * "<parsed>" or a null pointer.
 */
#include "support/command_line.h"

#include <sstream>

namespace brv::testing {

Words brv_argv(const Words& words) {
  Words out{"brv"};
  out.insert(out.end(), words.begin(), words.end());
  return out;
}

cli::EnvLookup env_of(EnvVars vars) {
  // The map is moved into the capture, so the lookup owns its copy and outlives the caller's
  // EnvVars. A name missing from the map reads as unset, because the lambda consults only this map
  // and never the process environment.
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

std::string joined(const Words& words) {
  std::string out;
  // A separator goes in only once `out` is non-empty, so {"a", "b"} gives "a b" and an empty list
  // gives "".
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

bool ends_with(std::string_view text, std::string_view tail) {
  // The sizes are compared first so that the start of substr cannot underflow. An empty tail
  // always matches.
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

Words help_section(const std::string& help, const std::string& title) {
  Words out;
  std::istringstream in(help);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    // Only a line that equals "<title>:" exactly opens the section, and the first empty line after
    // it ends the section. When no such heading exists the result is empty.
    if (line == title + ":") {
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (line.empty()) break;
    std::istringstream row(line);
    std::string word;
    // `>>` skips the row's indentation and reads the first whitespace-separated word.
    row >> word;
    // This reads the next word over the short flag, so the row "-v, --verbose" is reported as
    // "--verbose".
    if (title == "Options" && word.size() == 3 && word[0] == '-' && word[2] == ',') row >> word;  // "-v, --verbose"
    out.push_back(word);
  }
  return out;
}

const cli::Matches& matches_at(const cli::Matches& root, const Words& path) {
  const cli::Matches* m = &root;
  for (const std::string& step : path) {
    const cli::Matches* next = m->subcommand_matches(step);
    if (next == nullptr) {
      ADD_FAILURE() << "no subcommand " << step;
      // Returning the root keeps a valid reference for the caller after the failure has been
      // recorded.
      return root;
    }
    m = next;
  }
  return *m;
}

std::string stop_text(const cli::ParseResult<cli::Matches>& result) {
  // A successful parse has no error to read, so the marker stands in for it and any comparison
  // with an expected stop text fails visibly.
  return result.ok() ? std::string("<parsed>") : result.error().text();
}

std::string help_at(const cli::Command& root, const Words& path, cli::HelpMode mode) {
  std::optional<std::string> help = cli::render_help_at(root, path, mode);
  // EXPECT rather than ASSERT lets the test go on; a missing help becomes "".
  EXPECT_TRUE(help.has_value()) << joined(path);
  return help.value_or("");
}

CommandLine::CommandLine(cli::Command root, Words prefix)
    : root_(std::make_shared<const cli::Command>(std::move(root))), prefix_(std::move(prefix)) {}

CommandLine CommandLine::under(std::string word) const {
  // Only the copy's prefix grows; `*this` keeps its own prefix.
  CommandLine deeper = *this;
  deeper.prefix_.push_back(std::move(word));
  return deeper;
}

Words CommandLine::argv(const Words& words) const {
  // For example, prefix {"workers", "sync"} and words {"--all"} give {"brv", "workers", "sync",
  // "--all"}.
  Words out = brv_argv(prefix_);
  out.insert(out.end(), words.begin(), words.end());
  return out;
}

cli::ParseResult<cli::Matches> CommandLine::parse(const Words& words, EnvVars env) const {
  return cli::parse(*root_, argv(words), env_of(std::move(env)));
}

std::string CommandLine::stop_text(const Words& words, EnvVars env) const {
  auto parsed = parse(words, std::move(env));
  // A line that parses is a failure that names the full argv, and the text then reads "<parsed>".
  EXPECT_FALSE(parsed.ok()) << joined(argv(words));
  return testing::stop_text(parsed);
}

std::string CommandLine::help_at(const Words& path, cli::HelpMode mode) const {
  // `path` is relative to the prefix, so the help is looked up at the prefix followed by the path.
  Words full = prefix_;
  full.insert(full.end(), path.begin(), path.end());
  return testing::help_at(*root_, full, mode);
}

void CommandLine::expect_usage_errors(const std::vector<UsageCase>& cases) const {
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.name.empty() ? joined(c.words) : c.name);
    auto parsed = parse(c.words);
    // ASSERT returns from the whole method, so the cases after a line that parses are not checked.
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().kind(), c.kind) << parsed.error().text();
    EXPECT_EQ(parsed.error().exit_code(), 2);
    // An empty message_part skips the check on the text.
    if (!c.message_part.empty()) {
      EXPECT_NE(parsed.error().text().find(c.message_part), std::string::npos) << parsed.error().text();
    }
  }
}

void CommandLine::expect_long_help_epilogue(const Words& path, const std::string& section) const {
  Words long_words = path;
  long_words.push_back("--help");
  const std::string long_help = stop_text(long_words);
  // The long help must end with a blank line, then the section, then a single line feed.
  EXPECT_TRUE(ends_with(long_help, "\n\n" + section + "\n")) << long_help;
  Words short_words = path;
  short_words.push_back("-h");
  const std::string short_help = stop_text(short_words);
  // The short help must not contain this escape sequence at all; this is how the check for no
  // epilogue heading is made.
  EXPECT_EQ(short_help.find("\x1b[1;4m"), std::string::npos) << short_help;
}

const cli::Matches* CommandLine::end_of_prefix(const cli::Matches& parsed) const {
  // With an empty prefix the parsed matches themselves are returned. Unlike matches_at, a failure
  // gives null, which read turns into missing_subcommand_error.
  const cli::Matches* m = &parsed;
  for (const std::string& step : prefix_) {
    m = m->subcommand_matches(step);
    if (m == nullptr) {
      ADD_FAILURE() << "no matches of " << step;
      return nullptr;
    }
  }
  return m;
}

}  // namespace brv::testing
