#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "cli/bind.h"
#include "cli/command.h"
#include "cli/matches.h"
#include "cli/outcome.h"

namespace brv::cli {

// One subcommand of a group, written once: its name, how its command is
// built and how its matches are read into the group's enumeration.
//   build:   takes the Command(name) and returns it finished (about,
//            aliases, visibility, long help, group settings; the arguments
//            too when `declare` is empty).
//   read:    reads the subcommand's own matches.
//   declare: adds the arguments of a bound record before `build` runs.
// Rows live in a constexpr array per group; captureless lambdas or plain
// functions fill the slots. A leaf whose record has bindings (cli/bind.h)
// is one leaf<Enumeration, Args>(name, build) row:
//   cli::leaf<WorkersCommand, get::Args>("get", [](Command c) { return std::move(c).about("Get a worker by ID"); }),
// a group holding its own enumeration is a row of its builder and reader:
//   {"runs", [](Command c) { return group(runs::runs_commands_augment(std::move(c))).about("Manage worker runs"); },
//    cli::read_as<WorkersCommand, &runs::runs_commands_from_matches>},
template <typename Enumeration>
struct SubcommandRow {
  std::string_view name;
  Command (*build)(Command);
  ParseResult<Enumeration> (*read)(const Matches&);
  Command (*declare)(Command) = nullptr;
};

// A group's rows in definition order (the order help lists them in).
template <typename Enumeration>
using SubcommandTable = std::span<const SubcommandRow<Enumeration>>;

// Adds every row's subcommand to `parent`, in row order, each built when
// it is first reached (Command::deferred_subcommand).
template <typename Enumeration>
Command add_subcommands(Command parent, SubcommandTable<Enumeration> table) {
  for (const SubcommandRow<Enumeration>& row : table) {
    parent.deferred_subcommand(std::string(row.name), row.declare, row.build);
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

// A row reader of a bound record: read_args<Args>, as the alternative Args.
template <typename Enumeration, typename Args>
ParseResult<Enumeration> read_leaf(const Matches& matches) {
  return lift<Enumeration>(read_args<Args>(matches));
}

// The row of a leaf whose record `Args` declares its arguments with
// bindings: they are added first, then `build` sets the texts and settings.
template <typename Enumeration, typename Args>
constexpr SubcommandRow<Enumeration> leaf(std::string_view name, Command (*build)(Command)) {
  return {name, build, &read_leaf<Enumeration, Args>, &declare_args<Args>};
}

}  // namespace brv::cli
