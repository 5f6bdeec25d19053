/*
 * Tests argument parsing for the ravo `columns` subcommands through the shared ravo_line helper.
 * It covers parse_select_option on its own, the defaults and normalizing of `optimize` and
 * `create`, the order of column type names, and the usage errors the parser reports. Parsing
 * checks each value's shape. Rules that tie one option to another, such as which column types may
 * take options or a collection ID, are not enforced here, as the mismatched create case shows.
 */
#include "commands/ravo/columns_args.h"

#include <gtest/gtest.h>

#include "unit/commands/ravo/ravo_args_test_util.h"

namespace brv::commands::ravo {
namespace {

using K = cli::ErrorKind;

// A create call with every required argument except `--type`. create_with appends the rest, and on
// its own this call produces the missing `--type` error.
const std::vector<std::string> kCreate = {"columns", "create", "t", "--name", "n", "--title", "T"};

// Appends extra to a copy of kCreate, so the shared vector is never changed.
std::vector<std::string> create_with(std::vector<std::string> extra) {
  std::vector<std::string> words = kCreate;
  words.insert(words.end(), extra.begin(), extra.end());
  return words;
}

// The text is split at the first `=`, so `eq=a=b` gives name `eq` and title `a=b`. Both sides are
// trimmed of white space, including Unicode blanks. With no `=` the format error is returned; with
// an empty side after trimming, the empty error.
TEST(ColumnsArgsTest, SelectOptionValues) {
  struct Case {
    std::string text;
    std::optional<SelectOption> expected;  // none: refused
    std::string reason;
  };
  const std::string format = "select options must use the stable-name=Display title format";
  const std::string empty = "select option names and titles cannot be empty";
  const std::vector<Case> cases = {
      {"high=High", SelectOption{"high", "High"}, ""},
      {"  in_progress =  In progress  ", SelectOption{"in_progress", "In progress"}, ""},
      {"eq=a=b", SelectOption{"eq", "a=b"}, ""},
      {"\u00a0n\u00a0=\u2003t", SelectOption{"n", "t"}, ""},
      {"no-equals", std::nullopt, format},
      {"", std::nullopt, format},
      {"=Title", std::nullopt, empty},
      {"   =Title", std::nullopt, empty},
      {"name=", std::nullopt, empty},
      {"name=   ", std::nullopt, empty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = parse_select_option(c.text);
    if (c.expected) {
      ASSERT_TRUE(parsed.ok()) << parsed.error().reason;
      EXPECT_EQ(parsed.value(), *c.expected);
    } else {
      ASSERT_FALSE(parsed.ok());
      EXPECT_EQ(parsed.error().reason, c.reason);
    }
  }
}

// optimize without `--wait` still gets a timeout of 300. create defaults to read-only mutability
// with no options.
TEST(ColumnsArgsTest, DefaultsOfOptimizeAndCreate) {
  auto optimize = testing::ravo_line().read(testing::kReadRavo, {"columns", "optimize", "t", "c"});
  ASSERT_TRUE(optimize.ok());
  EXPECT_EQ(std::get<OptimizeColumnArgs>(std::get<ColumnsCommand>(*optimize)).timeout, 300u);

  auto create = testing::ravo_line().read(testing::kReadRavo, create_with({"--type", "relation"}));
  ASSERT_TRUE(create.ok());
  const auto& args = std::get<CreateColumnArgs>(std::get<ColumnsCommand>(*create));
  EXPECT_EQ(args.mutability, shared::ColumnMutabilityArg::ReadOnly);
  // The relation check belongs to the run: parsing lets it through.
  EXPECT_FALSE(args.related_collection_id.has_value());
  EXPECT_TRUE(args.options.empty());

  // The collection ID is trimmed and lowered: the space and tab go, and the upper-case hex becomes
  // lower case.
  auto padded = testing::ravo_line().read(
      testing::kReadRavo,
      create_with({"--type", "relation", "--related-collection-id", " 0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9\t"}));
  ASSERT_TRUE(padded.ok()) << padded.error().text();
  EXPECT_EQ(std::get<CreateColumnArgs>(std::get<ColumnsCommand>(*padded)).related_collection_id,
            "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");

  // A number column with a select option and a dashless collection ID still parses, showing that
  // the 32-digit form without dashes is accepted too.
  auto mismatched = testing::ravo_line().read(
      testing::kReadRavo, create_with({"--type", "number", "--option", "a=A", "--related-collection-id",
                                       "0a1b2c3d4e5f60718293a4b5c6d7e8f9"}));
  ASSERT_TRUE(mismatched.ok()) << mismatched.error().text();
}

// The index i, cast to ColumnTypeArg, must equal what `--type names[i]` parses to, so the names
// list fixes the enum order.
TEST(ColumnsArgsTest, EveryColumnTypeInOrder) {
  const std::vector<std::string> names = {"text",         "number",         "checkbox",       "date",
                                          "timestamp",    "select",         "multi-select",   "person",
                                          "relation",     "json",           "array-text",     "array-number",
                                          "array-checkbox", "array-date",   "array-timestamp", "array-person",
                                          "array-relation"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    auto read = testing::ravo_line().read(testing::kReadRavo, create_with({"--type", names[i]}));
    ASSERT_TRUE(read.ok()) << read.error().text();
    EXPECT_EQ(std::get<CreateColumnArgs>(std::get<ColumnsCommand>(*read)).column_type,
              static_cast<shared::ColumnTypeArg>(i));
  }
}

// Type names are matched exactly: `multi_select`, `Text` and the prefix `multi` are refused. The
// error lists every type in the enum order shown here.
TEST(ColumnsArgsTest, UsageErrors) {
  const std::string types =
      "[possible values: text, number, checkbox, date, timestamp, select, multi-select, person, relation, json, "
      "array-text, array-number, array-checkbox, array-date, array-timestamp, array-person, array-relation]";
  // For optimize, `--timeout` requires `--wait`, and `--wait` conflicts with `--dry-run`. The
  // timeout must be a positive whole number: 0, -5 and 1.5 are refused, and 18446744073709551616,
  // one past the largest 64-bit unsigned value, reports overflow. The nil UUID is refused in both
  // the dashed and the dashless form.
  testing::ravo_line().expect_usage_errors({
      // Relations of optimize.
      {{"columns", "optimize", "t", "c", "--dry-run", "--wait"}, K::ArgumentConflict,
       "the argument '--dry-run' cannot be used with '--wait'"},
      {{"columns", "optimize", "t", "c", "--timeout", "10"}, K::MissingRequiredArgument, "--wait"},
      {{"columns", "optimize", "t", "c", "--wait", "--timeout", "0"}, K::ValueValidation,
       "invalid value '0' for '--timeout <TIMEOUT>'"},
      {{"columns", "optimize", "t", "c", "--wait", "--timeout=-5"}, K::ValueValidation, ""},
      {{"columns", "optimize", "t", "c", "--wait", "--timeout", "1.5"}, K::ValueValidation, ""},
      {{"columns", "optimize", "t", "c", "--wait", "--timeout", "18446744073709551616"}, K::ValueValidation,
       "number too large to fit in target type"},
      {{"columns", "optimize", "t", "c", "--json", "--plain"}, K::ArgumentConflict, ""},
      {{"columns", "optimize", "t"}, K::MissingRequiredArgument, "<COLUMN_ID>"},
      {{"columns", "optimize", "t", "c", "extra"}, K::UnknownArgument, ""},
      // Required arguments.
      {{"columns", "unoptimize", "t"}, K::MissingRequiredArgument, "<COLUMN_ID>"},
      {{"columns", "create", "t", "--title", "T", "--type", "text"}, K::MissingRequiredArgument, "--name <NAME>"},
      {{"columns", "create", "t", "--name", "n", "--type", "text"}, K::MissingRequiredArgument, "--title <TITLE>"},
      {kCreate, K::MissingRequiredArgument, "--type <COLUMN_TYPE>"},
      {{"columns", "create", "--name", "n", "--title", "T", "--type", "text"}, K::MissingRequiredArgument,
       "<TABLE_ID>"},
      {{"columns", "update", "t", "c"}, K::MissingRequiredArgument, "--title <TITLE>"},
      {{"columns", "update", "t", "c", "New title"}, K::UnknownArgument, ""},
      {{"columns", "delete", "t"}, K::MissingRequiredArgument, "<COLUMN_ID>"},
      {{"columns", "rm", "t", "c", "-y"}, K::UnknownArgument, ""},
      // Value sets, matched exactly.
      {create_with({"--type", "multi_select"}), K::InvalidValue, types},
      {create_with({"--type", "Text"}), K::InvalidValue, ""},
      {create_with({"--type", "multi"}), K::InvalidValue, ""},
      {create_with({"--type", "text", "--mutability", "read_only"}), K::InvalidValue,
       "[possible values: read-only, read-write]"},
      {create_with({"--type", "text", "--type", "number"}), K::ArgumentRepeated, ""},
      // The collection ID and select options.
      {create_with({"--type", "relation", "--related-collection-id", "00000000-0000-0000-0000-000000000000"}),
       K::ValueValidation, "Invalid collection ID `00000000-0000-0000-0000-000000000000`. Expected a non-nil UUID."},
      {create_with({"--type", "relation", "--related-collection-id", "00000000000000000000000000000000"}),
       K::ValueValidation, "Expected a non-nil UUID."},
      {create_with({"--type", "relation", "--related-collection-id", "not-a-uuid"}), K::ValueValidation,
       "Invalid collection ID `not-a-uuid`. Expected a non-nil UUID."},
      {create_with({"--type", "select", "--option", "nope"}), K::ValueValidation,
       "invalid value 'nope' for '--option <NAME=TITLE>': select options must use the stable-name=Display title "
       "format"},
      {create_with({"--type", "select", "--option", " =x"}), K::ValueValidation,
       "select option names and titles cannot be empty"},
      {create_with({"--type", "text", "--json", "--plain"}), K::ArgumentConflict, ""},
  });
}

}  // namespace
}  // namespace brv::commands::ravo
