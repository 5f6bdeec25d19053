#pragma once

// Helpers for tests of argument groups: parse a command line against a small
// tree and walk to the matches of a subcommand.

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cli/parser.h"

namespace brv::testing {

inline cli::EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

// `brv` followed by `words`.
inline std::vector<std::string> brv_line(std::initializer_list<std::string> words) {
  std::vector<std::string> argv{"brv"};
  argv.insert(argv.end(), words);
  return argv;
}

inline cli::ParseResult<cli::Matches> parse_words(const cli::Command& root, std::initializer_list<std::string> words,
                                                  std::map<std::string, std::string> env = {}) {
  return cli::parse(root, brv_line(words), env_of(std::move(env)));
}

// The matches of the subcommand reached by `path`; fails the test when the
// parse did not reach it.
inline const cli::Matches& matches_at(const cli::Matches& root, std::initializer_list<std::string_view> path) {
  const cli::Matches* m = &root;
  for (std::string_view step : path) {
    const cli::Matches* next = m->subcommand_matches(step);
    if (next == nullptr) {
      ADD_FAILURE() << "no subcommand " << step;
      return root;
    }
    m = next;
  }
  return *m;
}

// The text of a parse that stopped, or a marker when it did not stop.
inline std::string stop_text(const cli::ParseResult<cli::Matches>& result) {
  return result.ok() ? std::string("<parsed>") : result.error().text();
}

}  // namespace brv::testing
