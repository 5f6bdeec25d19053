/*
 * Checks that a record type can declare its arguments as a list of bindings, each tying a field to
 * an Arg, and get back a filled record from the parser's matches. BoundSample covers every field
 * shape, BoundMode is a group bound as one member, and BoundRename adds a function that then()
 * runs on the record after its fields are read. The three records become subcommands of a "tool"
 * command through a SubcommandTable, and read_bound_line parses a word list against that tree and
 * turns the matches into the chosen variant alternative. The tests cover successful reads,
 * declared argument order, refusals made by the parser, errors from the reader, and definition
 * slips that abort inside bind.
 */
#include "cli/bind.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/parser.h"
#include "cli/subcommand_table.h"
#include "support/command_line.h"

namespace brv::cli {
namespace {

// A group of two switches, bound as one member.
struct BoundMode {
  bool json = false;
  bool plain = false;
  bool operator==(const BoundMode&) const = default;
};

// Each flag names the other as a conflict, so the parser refuses "--json --plain" before any field
// is read; one alone sets only its own member.
Bindings<BoundMode> bound_mode_bindings() {
  return {
      bind(&BoundMode::json, Arg::flag("json").conflicts_with("plain")),
      bind(&BoundMode::plain, Arg::flag("plain").conflicts_with("json")),
  };
}

// Maps "low" to 1 and "high" to 9 as std::any holding int, matching the std::optional<int> field;
// any other text, such as "mid", is refused as Invalid and the parse ends with exit code 2.
ValueParser bound_level_parser() {
  return [](std::string_view text) -> ValueResult {
    if (text == "low") return std::any(1);
    if (text == "high") return std::any(9);
    return Invalid{"not a level"};
  };
}

// Every kind of field a binding reads.
struct BoundSample {
  std::string key{};                              // required positional
  std::optional<std::string> note{};              // optional option
  bool force = false;                             // flag
  // The default is given as text and goes through ranged(1, 65535), so with no --port the field
  // reads 8080, and "--port 0" is refused.
  std::uint16_t port = 0;                         // typed, with a default
  std::optional<int> level{};                     // typed, optional
  std::vector<std::string> tags{};                // repeated option
  // Raw values keep their bytes as given, so a path with a byte that is not valid UTF-8 reaches
  // the field unchanged.
  std::optional<std::filesystem::path> config{};  // raw path, optional
  std::filesystem::path out{};                    // raw path with a default
  BoundMode mode{};                               // group
  // Declared last and raw, so every word after "--", even "--x" or a non-UTF-8 byte, lands here
  // instead of being read as an option.
  std::vector<std::string> rest{};                // raw words after "--"

  bool operator==(const BoundSample&) const = default;
  static Bindings<BoundSample> command_line();
};

// The argument order of this list is the order the command declares, with the group's two flags
// placed where the group binding sits.
Bindings<BoundSample> BoundSample::command_line() {
  return {
      bind(&BoundSample::key, Arg::positional("key").required()),
      bind(&BoundSample::note, Arg::option("note")),
      bind(&BoundSample::force, Arg::flag("force").short_name('f')),
      bind(&BoundSample::port,
           Arg::option("port").default_value("8080").value_parser(ranged<std::uint16_t>(1, 65535))),
      bind(&BoundSample::level, Arg::option("level").value_parser(bound_level_parser())),
      bind(&BoundSample::tags, Arg::option("tags").long_name("tag").multiple()),
      bind(&BoundSample::config, Arg::option("config").raw()),
      bind(&BoundSample::out, Arg::option("out").raw().default_value("out.json")),
      bind(&BoundSample::mode, bound_mode_bindings()),
      bind(&BoundSample::rest, Arg::positional("rest").last().multiple().raw()),
  };
}

// A record whose reader does more than copy: the name is normalised, and a
// rule the parser cannot state is kept by hand.
struct BoundRename {
  std::string name{};
  bool keep_case = false;

  bool operator==(const BoundRename&) const = default;
  static Bindings<BoundRename> command_line();
};

// Runs after every field is read. A name of "reserved" is refused with the same error a missing
// name would give, so the caller sees "name" as not provided; otherwise "MiXed" becomes "mixed"
// unless keep_case is set.
ParseResult<BoundRename> settle_bound_rename(BoundRename args, const Matches& /*matches*/) {
  if (args.name == "reserved") return missing_argument_error("name");
  if (!args.keep_case) {
    // std::tolower takes an int that must fit unsigned char or be EOF, so the char is cast first;
    // a plain char above 0x7f would be negative.
    for (char& c : args.name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return args;
}

// then() wraps the field reads, so settle_bound_rename sees the filled record and its result,
// error or record, becomes the read's result.
Bindings<BoundRename> BoundRename::command_line() {
  return Bindings<BoundRename>{
      bind(&BoundRename::name, Arg::positional("name").required()),
      bind(&BoundRename::keep_case, Arg::flag("keep_case")),
  }
      .then(&settle_bound_rename);
}

// A record without arguments.
struct BoundPing {
  bool operator==(const BoundPing&) const = default;
};

using BoundAction = std::variant<BoundSample, BoundRename, BoundPing>;

// Leaves the command as the bindings built it, for rows that add no about text or other texts.
Command bound_texts_none(Command c) { return c; }

// Each row ties a subcommand name to the variant alternative to build and a function that adds
// texts to its command; only "sample" sets an about line.
constexpr SubcommandRow<BoundAction> kBoundRows[] = {
    leaf<BoundAction, BoundSample>("sample", [](Command c) { return std::move(c).about("Every kind of field"); }),
    leaf<BoundAction, BoundRename>("rename", &bound_texts_none),
    leaf<BoundAction, BoundPing>("ping", &bound_texts_none),
};
constexpr SubcommandTable<BoundAction> kBoundTable{kBoundRows};

// subcommand_required makes a bare "tool" a parse error, so read_subcommand is only reached with a
// subcommand chosen.
Command bound_tree() { return add_subcommands(Command("tool"), kBoundTable).subcommand_required(); }

// The words are taken without the program name, so "tool" is put in front as the first word. An
// empty environment keeps process variables out of the parse. A parse error is returned as it is;
// otherwise read_subcommand picks the row by the matched subcommand name and reads that record.
ParseResult<BoundAction> read_bound_line(std::vector<std::string> words) {
  words.insert(words.begin(), "tool");
  ParseResult<Matches> matches = parse(bound_tree(), words, brv::testing::env_of({}));
  if (!matches) return std::move(matches).error();
  return read_subcommand(*matches, kBoundTable);
}

TEST(BindTest, ReadsEveryKindOfField) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    BoundAction expected;
  };
  // In "defaults" only the key is given: port comes from the text "8080", out from "out.json", and
  // every optional and vector stays empty. In "every field" an empty --tag value is kept as "",
  // --out=o takes the text after "=", and "--x" after "--" is a word for rest. The flag with id
  // keep_case is spelled --keep-case on the line.
  const std::vector<Case> cases = {
      {"defaults", {"sample", "k"}, BoundSample{.key = "k", .port = 8080, .out = "out.json"}},
      {"every field",
       {"sample", "k", "--note", "n", "-f", "--port", "1", "--level", "high", "--tag", "a", "--tag", "", "--config",
        "c/\xff.json", "--out=o", "--plain", "--", "--x", "\xfe"},
       BoundSample{.key = "k",
              .note = "n",
              .force = true,
              .port = 1,
              .level = 9,
              .tags = {"a", ""},
              .config = "c/\xff.json",
              .out = "o",
              .mode = {.plain = true},
              .rest = {"--x", "\xfe"}}},
      {"group alone", {"sample", "k", "--json"},
       BoundSample{.key = "k", .port = 8080, .out = "out.json", .mode = {.json = true}}},
      {"normalised", {"rename", "MiXed"}, BoundRename{.name = "mixed"}},
      {"kept", {"rename", "MiXed", "--keep-case"}, BoundRename{.name = "MiXed", .keep_case = true}},
      {"no arguments", {"ping"}, BoundPing{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParseResult<BoundAction> result = read_bound_line(c.words);
    ASSERT_TRUE(result) << result.error().text();
    // Comparing the alternative index first reports a wrong subcommand apart from wrong field
    // values.
    EXPECT_EQ(result->index(), c.expected.index());
    EXPECT_TRUE(*result == c.expected);
  }
}

// tags keeps its id "tags" although its long name is "tag", and json and plain sit between out and
// rest, as the group binding does in the list.
TEST(BindTest, DeclaresTheArgumentsInBindingOrderWithGroupsInPlace) {
  const Command built = bound_tree();
  const Command* sample = built.find({"sample"});
  ASSERT_NE(sample, nullptr);
  std::vector<std::string> ids;
  for (const Arg& arg : sample->args()) ids.push_back(arg.id());
  EXPECT_EQ(ids, (std::vector<std::string>{"key", "note", "force", "port", "level", "tags", "config", "out", "json",
                                           "plain", "rest"}));
  EXPECT_EQ(sample->about(), "Every kind of field");  // the row's texts come after the arguments
  EXPECT_TRUE(built.find({"ping"})->args().empty());
}

TEST(BindTest, TheParserStillJudgesTheLine) {
  // In order: no key; both grouped flags; a level the value parser refuses; a port below the
  // range; rename without its required name. Each must stop in the parser with exit code 2.
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"sample"}, {"sample", "k", "--json", "--plain"}, {"sample", "k", "--level", "mid"},
           {"sample", "k", "--port", "0"}, {"rename"}}) {
    ParseResult<BoundAction> result = read_bound_line(words);
    ASSERT_FALSE(result) << brv::testing::joined(words);
    EXPECT_EQ(result.error().exit_code(), 2);
  }
}

TEST(BindTest, ReaderErrorsPassThrough) {
  // From the function after the bindings.
  ParseResult<BoundAction> refused = read_bound_line({"rename", "reserved"});
  // settle_bound_rename returned missing_argument_error, so the message names "name" although a
  // name was given.
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "the following required argument was not provided: name");

  // A required field the matches hold no value for (definitions and reader
  // out of step) names its id.
  Matches empty;
  // Defining every id with no value makes a Matches that the parser would never give for these
  // bindings, so read_args itself must notice the missing required field.
  const Bindings<BoundSample> bindings = BoundSample::command_line();
  for (const Arg& arg : bindings.args()) empty.define(arg.id());
  // The first field read without a value is key, and the error names that id.
  ParseResult<BoundSample> missing = read_args<BoundSample>(empty);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "the following required argument was not provided: key");
}

// Fields whose types do not fit the definitions the death test gives them.
struct BoundSlips {
  bool flag = false;
  std::string text;
  int number = 0;
};

TEST(BindDeathTest, DefinitionSlipsStopWhenTheBindingIsMade) {
  // A bool field bound to an option instead of a flag aborts at bind time with the mismatch
  // message naming the field.
  EXPECT_DEATH(bind(&BoundSlips::flag, Arg::option("flag")), "Mismatch between definition and access of `flag`");
  // A string field bound to a flag aborts the same way.
  EXPECT_DEATH(bind(&BoundSlips::text, Arg::flag("text")), "Mismatch between definition and access of `text`");
  // A plain std::string bound to an option that is neither required nor given a default aborts,
  // since the option may be absent and the field has no empty state for that.
  EXPECT_DEATH(bind(&BoundSlips::text, Arg::option("text")), "may be absent");
  // An int field bound to a required option with no value parser aborts, since the option yields
  // no int.
  EXPECT_DEATH(bind(&BoundSlips::number, Arg::option("number").required()), "does not make a int");
}

}  // namespace
}  // namespace brv::cli
