#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "cli/command.h"
#include "cli/matches.h"
#include "cli/outcome.h"

namespace brv::cli {

// One subcommand of a group, written once: its name, how its command is
// built and how its matches are read into the group's enumeration.
//   build: takes the fresh Command(name) and returns it finished (arguments,
//          about, aliases, visibility, group settings).
//   read:  reads the subcommand's own matches.
// Rows live in a constexpr array per group; captureless lambdas or plain
// functions fill both slots.
template <typename Enumeration>
struct SubcommandRow {
  std::string_view name;
  Command (*build)(Command);
  ParseResult<Enumeration> (*read)(const Matches&);
};

// A group's rows in definition order (the order help lists them in).
template <typename Enumeration>
using SubcommandTable = std::span<const SubcommandRow<Enumeration>>;

// Adds every row's subcommand to `parent`, in row order.
template <typename Enumeration>
Command add_subcommands(Command parent, SubcommandTable<Enumeration> table) {
  for (const SubcommandRow<Enumeration>& row : table) {
    parent.subcommand(row.build(Command(std::string(row.name))));
  }
  return parent;
}

// Reads the chosen subcommand of `matches` through its row. The matches
// carry the defined name also when an alias was typed.
template <typename Enumeration>
ParseResult<Enumeration> read_subcommand(const Matches& matches, SubcommandTable<Enumeration> table) {
  const SubcommandMatches* sub = matches.subcommand();
  if (sub == nullptr) return missing_subcommand_error();
  for (const SubcommandRow<Enumeration>& row : table) {
    if (row.name == sub->name) return row.read(sub->matches);
  }
  return unknown_subcommand_error(sub->name);
}

// A row reader made from a reader of one alternative of the enumeration:
//   read_as<WorkersCommand, &get::args_from_matches>
template <typename Enumeration, auto Reader>
ParseResult<Enumeration> read_as(const Matches& matches) {
  return lift<Enumeration>(Reader(matches));
}

}  // namespace brv::cli
