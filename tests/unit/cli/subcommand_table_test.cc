/*
 * Checks that a constant table of subcommand rows adds subcommands to a parent command and reads
 * the chosen one back. Each row holds a name, a builder that decorates a Command and a reader that
 * turns that subcommand's Matches into an Action. tree() attaches the rows to a parent that keeps
 * its own flag. read_line parses words through that tree with an empty environment, then passes
 * the Matches to read_subcommand with the same table. Two tests skip the parser and build Matches
 * by hand, which reaches reader errors and unknown names directly.
 */
#include "cli/subcommand_table.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "cli/parser.h"
#include "sample_tree.h"
#include "support/command_line.h"

namespace brv::cli {
namespace {

struct Start {
  std::string key;
};
struct Stop {
  bool force = false;
};
using Action = std::variant<Start, Stop>;

// When key has no value, BRV_TRY returns the error from get_required at once; the zap row relies
// on this in the error test below.
ParseResult<Start> read_start(const Matches& m) {
  BRV_TRY(std::string key, get_required<std::string>(m, "key"));
  return Start{std::move(key)};
}

// Row order is the order the subcommands are added and listed. The zap row reuses read_start, but
// its builder declares no key argument, so the test below defines key by hand.
constexpr SubcommandRow<Action> kRows[] = {
    {"start",
     [](Command c) { return std::move(c).about("Start it").arg(Arg::positional("key").required()); },
     &read_as<Action, &read_start>},
    {"stop",
     [](Command c) { return std::move(c).about("Stop it").alias("halt").hidden_alias("kill").arg(Arg::flag("force")); },
     [](const Matches& m) -> ParseResult<Action> { return Action(Stop{m.flag("force")}); }},
    {"zap", [](Command c) { return std::move(c).hide(); }, &read_as<Action, &read_start>},
};
constexpr SubcommandTable<Action> kTable{kRows};

Command tree() {
  return add_subcommands(Command("tool").arg(Arg::flag("verbose")), kTable).subcommand_required();
}

ParseResult<Action> read_line(std::vector<std::string> words) {
  // The parser expects the program name first, so "tool" is put in front. The empty environment
  // keeps host variables out of the result.
  words.insert(words.begin(), "tool");
  ParseResult<Matches> matches = parse(tree(), words, brv::testing::env_of({}));
  if (!matches) return std::move(matches).error();
  return read_subcommand(*matches, kTable);
}

TEST(SubcommandTable, AddsEveryRowInOrderBuiltFromItsName) {
  const Command built = tree();
  ASSERT_EQ(built.args().size(), 1u);  // the parent's own arguments are kept
  std::vector<std::string> names;
  for (const Command& sub : built.subcommands()) names.push_back(sub.name());
  EXPECT_EQ(names, (std::vector<std::string>{"start", "stop", "zap"}));
  EXPECT_EQ(built.subcommands()[0].about(), "Start it");
  // aliases() lists only the visible alias. The hidden kill is left out, yet it still reaches the
  // stop row, as the alias test shows.
  EXPECT_EQ(built.subcommands()[1].aliases(), std::vector<std::string>{"halt"});
  EXPECT_TRUE(built.subcommands()[2].is_hidden());
}

TEST(SubcommandTable, ReadsTheChosenRow) {
  ParseResult<Action> start = read_line({"start", "k1"});
  ASSERT_TRUE(start) << start.error().text();
  EXPECT_EQ(std::get<Start>(*start).key, "k1");

  ParseResult<Action> stop = read_line({"stop", "--force"});
  ASSERT_TRUE(stop) << stop.error().text();
  EXPECT_TRUE(std::get<Stop>(*stop).force);
}

TEST(SubcommandTable, AliasesReachTheirRow) {
  for (const char* alias : {"halt", "kill"}) {
    ParseResult<Action> result = read_line({alias});
    ASSERT_TRUE(result) << alias;
    EXPECT_TRUE(std::holds_alternative<Stop>(*result)) << alias;
  }
}

TEST(SubcommandTable, RowReaderErrorsPassThrough) {
  Matches sub;
  sub.define("key");
  Matches root;
  // key is defined but given no value, so get_required in read_start fails, and read_subcommand
  // returns that error unchanged.
  root.set_subcommand("zap", std::move(sub));
  ParseResult<Action> result = read_subcommand(root, kTable);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ErrorKind::MissingRequiredArgument);
  EXPECT_EQ(result.error().message(), "the following required argument was not provided: key");
}

TEST(SubcommandTable, MissingAndUnknownSubcommands) {
  Matches none;
  ParseResult<Action> missing = read_subcommand(none, kTable);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ErrorKind::MissingSubcommand);
  EXPECT_EQ(missing.error().message(), "a subcommand is required but one was not provided");

  Matches other;
  other.set_subcommand("halt", Matches());  // an alias is never the stored name
  ParseResult<Action> unknown = read_subcommand(other, kTable);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().kind(), ErrorKind::InvalidSubcommand);
  EXPECT_EQ(unknown.error().message(), "the subcommand 'halt' wasn't recognized");
}

}  // namespace
}  // namespace brv::cli
