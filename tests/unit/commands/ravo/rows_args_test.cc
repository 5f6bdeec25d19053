/*
 * Tests how the "rows" subcommands (get, query and import) parse their arguments through the
 * shared ravo test command line. Accepted query combinations are compared as whole QueryArgs
 * structs, so any field the parser sets unexpectedly fails the test. Import results are checked
 * field by field for defaults and for paths made of raw bytes. Refused lines are grouped by
 * subcommand and checked for the error kind and, in some cases, a piece of the message.
 */
#include "commands/ravo/rows_args.h"

#include <gtest/gtest.h>

#include "unit/commands/ravo/ravo_args_test_util.h"

namespace brv::commands::ravo {
namespace {

using K = cli::ErrorKind;

// Prepends "rows query" to the extra words and unwraps the nested RowsCommand and QueryArgs
// variants. If parsing fails, it records the error text and returns a default QueryArgs without
// touching the result, so the caller's comparison also fails.
QueryArgs read_query(const std::vector<std::string>& extra) {
  std::vector<std::string> words = {"rows", "query"};
  words.insert(words.end(), extra.begin(), extra.end());
  auto read = testing::ravo_line().read(testing::kReadRavo, words);
  EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error().text());
  if (!read.ok()) return {};
  // std::get throws if the parse picked another subcommand, which turns a wrong dispatch into a
  // test error.
  return std::get<QueryArgs>(std::get<RowsCommand>(*read));
}

TEST(RowsArgsTest, QueryCombinationsThatParse) {
  // A view id alone meets the rule that exactly one of a table id and a view id is given.
  EXPECT_EQ(read_query({"--view-id", "v"}), (QueryArgs{.view_id = "v"}));
  EXPECT_EQ(read_query({"t", "--filter-file", "f", "--sort-file", "s"}),
            (QueryArgs{.table_id = "t", .filter_file = "f", .sort_file = "s"}));
  // --all may be combined with --cursor. Only --limit conflicts with --all, and --cursor conflicts
  // with --offset, as the usage errors below show.
  EXPECT_EQ(read_query({"t", "--all", "--cursor", "c"}), (QueryArgs{.table_id = "t", .cursor = "c", .all = true}));
  // The offset takes a leading plus and the unsigned 64-bit maximum, 2^64-1. A minus sign or an
  // exponent is refused as an invalid digit.
  EXPECT_EQ(read_query({"t", "--all", "--offset", "+18446744073709551615"}),
            (QueryArgs{.table_id = "t", .offset = 18446744073709551615ULL, .all = true}));
  // Empty strings count as given values: an empty table id still meets the table-or-view rule, and
  // an empty cursor is kept instead of being treated as absent.
  EXPECT_EQ(read_query({"", "--cursor", ""}), (QueryArgs{.table_id = "", .cursor = ""}));
  // Nothing given leaves every list empty and every value absent.
  EXPECT_EQ(read_query({"t"}), (QueryArgs{.table_id = "t"}));
}

// With only the two required positionals given, every optional import setting stays empty, absent
// or false.
TEST(RowsArgsTest, ImportDefaults) {
  auto read = testing::ravo_line().read(testing::kReadRavo, {"rows", "import", "t", "rows.csv"});
  ASSERT_TRUE(read.ok());
  const auto& args = std::get<ImportRowsArgs>(std::get<RowsCommand>(*read));
  EXPECT_TRUE(args.mappings.empty());
  EXPECT_TRUE(args.date_formats.empty());
  EXPECT_FALSE(args.input_format.has_value());
  EXPECT_FALSE(args.ignore_unmapped);
  EXPECT_FALSE(args.dry_run);
}

// The file and the --mapping path hold bytes that are not UTF-8. Both must come back from string()
// unchanged, so paths are not re-encoded.
TEST(RowsArgsTest, PathsNeedNotBeUtf8) {
  const std::string bytes = "data\xff.csv";
  auto read = testing::ravo_line().read(testing::kReadRavo, {"rows", "import", "t", bytes, "--mapping", "m\xfe.json"});
  // gtest evaluates the streamed read.error() only when the assertion fails, so it never runs on a
  // successful result.
  ASSERT_TRUE(read.ok()) << read.error().text();
  const auto& args = std::get<ImportRowsArgs>(std::get<RowsCommand>(*read));
  EXPECT_EQ(args.file.string(), bytes);
  EXPECT_EQ(args.mapping->string(), "m\xfe.json");
}

TEST(RowsArgsTest, UsageErrors) {
  // "--limit=-1" reaches the range check (1..=10000) as a value, while "--limit -1" as two words
  // is taken as a missing value. The offset is parsed as unsigned, so "-1" and "1e3" fail with an
  // invalid-digit message. Import accepts only the lowercase csv format, has no --json or --plain,
  // and --dry-run takes no value.
  testing::ravo_line().expect_usage_errors({
      // get
      {{"rows", "get", "t"}, K::MissingRequiredArgument, "<ROW_ID>"},
      {{"rows", "get"}, K::MissingRequiredArgument, "<TABLE_ID>"},
      {{"rows", "get", "t", "r", "--json", "--plain"}, K::ArgumentConflict, ""},
      {{"rows", "get", "t", "r", "--view-id"}, K::MissingValue, ""},
      // query: exactly one of the table and the view
      {{"rows", "query"}, K::MissingRequiredArgument, "[TABLE_ID]"},
      {{"rows", "query", "--json"}, K::MissingRequiredArgument, ""},
      {{"rows", "query", "t", "--view-id", "v"}, K::ArgumentConflict,
       "the argument '[TABLE_ID]' cannot be used with '--view-id <VIEW_ID>'"},
      // query: where the query comes from
      {{"rows", "query", "t", "--query", "{}", "--query-file", "q"}, K::ArgumentConflict, ""},
      {{"rows", "query", "t", "--query", "{}", "--filter-file", "f"}, K::ArgumentConflict, ""},
      {{"rows", "query", "t", "--sort-file", "s", "--query", "{}"}, K::ArgumentConflict, ""},
      {{"rows", "query", "t", "--query-file", "q", "--filter-file", "f"}, K::ArgumentConflict, ""},
      {{"rows", "query", "t", "--query-file", "q", "--sort-file", "s"}, K::ArgumentConflict, ""},
      // query: paging
      {{"rows", "query", "t", "--cursor", "c", "--offset", "1"}, K::ArgumentConflict, ""},
      {{"rows", "query", "t", "--limit", "5", "--all"}, K::ArgumentConflict, ""},
      {{"rows", "query", "t", "--limit", "0"}, K::ValueValidation, "0 is not in 1..=10000"},
      {{"rows", "query", "t", "--limit", "10001"}, K::ValueValidation, "10001 is not in 1..=10000"},
      {{"rows", "query", "t", "--limit=-1"}, K::ValueValidation, "-1 is not in 1..=10000"},
      {{"rows", "query", "t", "--limit", "-1"}, K::MissingValue, ""},
      {{"rows", "query", "t", "--limit", "ten"}, K::ValueValidation, ""},
      {{"rows", "query", "t", "--offset=-1"}, K::ValueValidation, "invalid digit found in string"},
      {{"rows", "query", "t", "--offset", "1e3"}, K::ValueValidation, "invalid digit found in string"},
      {{"rows", "query", "t", "--json", "--plain"}, K::ArgumentConflict, ""},
      // import
      {{"rows", "import", "t"}, K::MissingRequiredArgument, "<FILE>"},
      {{"rows", "import"}, K::MissingRequiredArgument, "<TABLE_ID>"},
      {{"rows", "import", "t", "f.csv", "--input-format", "CSV"}, K::InvalidValue, "[possible values: csv]"},
      {{"rows", "import", "t", "f.csv", "--input-format", "json"}, K::InvalidValue, ""},
      {{"rows", "import", "t", "f.csv", "--json"}, K::UnknownArgument, "--json"},
      {{"rows", "import", "t", "f.csv", "--plain"}, K::UnknownArgument, "--plain"},
      {{"rows", "import", "t", "f.csv", "--dry-run=yes"}, K::UnexpectedValue, ""},
      {{"rows", "import", "t", "f.csv", "extra"}, K::UnknownArgument, ""},
  });
}

}  // namespace
}  // namespace brv::commands::ravo
