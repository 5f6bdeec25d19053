/*
 * Checks that `brv ravo` words are read into the expected RavoCommand records, and that the tree
 * keeps its shape. leaf_cases pairs word lists, and sometimes environment values, with expected
 * records. ReadsEveryLeaf reads all of them. EveryLeafAndAliasIsRead parses the same cases again
 * to prove that each of the 24 defined leaves is reached. The remaining tests compare each alias
 * with its full name, require every group level to demand a subcommand, and call
 * ravo_command_from_matches directly on hand-built matches to check the reader's own error
 * messages.
 */
#include "commands/ravo/ravo_tree.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "unit/commands/ravo/ravo_args_test_util.h"

namespace brv::commands::ravo {
namespace {

using shared::ColumnMutabilityArg;
using shared::ColumnTypeArg;
using ReadCase = testing::RavoReadCase;

// Expected output switches for cases that pass `--json` or `--plain`; every other OutputArgs field
// keeps its default.
const OutputArgs kJson{.json = true};
const OutputArgs kPlain{.plain = true};
// The same hex digits as kCompactUpperCollection, in lowercase hyphenated form. The cases expect a
// compact uppercase id, or a brivel.com URL ending in those digits, given to
// --related-collection-id or --target-id to come back as kCollection. View ids, even URLs, stay as
// typed.
const std::string kCollection = "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";
const std::string kCompactUpperCollection = "0A1B2C3D4E5F60718293A4B5C6D7E8F9";

// One case at least per leaf of the tree (aliases included); the coverage
// test below holds the table to that.
std::vector<ReadCase> leaf_cases() {
  // The expectations pin what reading does to values. Table ids, column names and titles stay as
  // typed (" tbl 1 ", " n "). View property names, join keys and selected property ids are
  // trimmed, and duplicate properties are kept. --option splits at the first '=' and trims both
  // halves. --map, --date-format and --columns values stay unsplit, even "no-equals" and "a,b".
  // BRIVEL_API_VERSION fills brivel_version only when --brivel-version is absent. `--type text`
  // expects no column_type to be set, matching the record's default.
  return {
      {{"status"}, StatusArgs{}},
      {{"status", "--check", "--json"}, StatusArgs{.check = true, .output = kJson}},
      {{"tables", "list"}, TablesCommand(ListTables{})},
      {{"tables", "ls", "--plain"}, TablesCommand(ListTables{kPlain})},
      {{"tables", "get", " tbl 1 "}, TablesCommand(GetTable{{.table_id = " tbl 1 "}})},
      {{"tables", "get", "--json", "t"}, TablesCommand(GetTable{{.table_id = "t", .output = kJson}})},
      {{"tables", "optimizations", "t", "--plain"},
       TablesCommand(TableOptimizations{{.table_id = "t", .output = kPlain}})},
      {{"tables", "plan", "--file", "decl.json"}, TablesCommand(TablePlanArgs{.file = "decl.json"})},
      {{"tables", "apply", "--file=../x y.json", "--yes", "--json"},
       TablesCommand(TableApplyArgs{.file = "../x y.json", .yes = true, .output = kJson})},
      {{"tables", "ensure-model-view", "t"}, TablesCommand(EnsureModelView{{.table_id = "t"}})},
      {{"columns", "optimize", "t", "c"}, ColumnsCommand(OptimizeColumnArgs{.table_id = "t", .column_id = "c"})},
      {{"columns", "optimize", "t", "c", "--wait", "--timeout", "10", "--plain"},
       ColumnsCommand(
           OptimizeColumnArgs{.table_id = "t", .column_id = "c", .wait = true, .timeout = 10, .output = kPlain})},
      {{"columns", "optimize", "t", "c", "--dry-run"},
       ColumnsCommand(OptimizeColumnArgs{.table_id = "t", .column_id = "c", .dry_run = true})},
      {{"columns", "unoptimize", "t", "c", "--yes"},
       ColumnsCommand(UnoptimizeColumnArgs{.table_id = "t", .column_id = "c", .yes = true})},
      {{"columns", "create", "t", "--name", " n ", "--title", "T", "--type", "text"},
       ColumnsCommand(CreateColumnArgs{.table_id = "t", .name = " n ", .title = "T"})},
      {{"columns", "create", "t", "--name", "rel", "--title", "Rel", "--type", "array-relation",
        "--related-collection-id", kCompactUpperCollection, "--mutability", "read-write", "--json"},
       ColumnsCommand(CreateColumnArgs{.table_id = "t",
                                       .name = "rel",
                                       .title = "Rel",
                                       .column_type = ColumnTypeArg::ArrayRelation,
                                       .related_collection_id = kCollection,
                                       .mutability = ColumnMutabilityArg::ReadWrite,
                                       .output = kJson})},
      {{"columns", "create", "t", "--name", "p", "--title", "P", "--type", "multi-select", "--option", "high=High",
        "--option", " low = Low = lowest ", "--option", "a=b"},
       ColumnsCommand(CreateColumnArgs{.table_id = "t",
                                       .name = "p",
                                       .title = "P",
                                       .column_type = ColumnTypeArg::MultiSelect,
                                       .options = {{"high", "High"}, {"low", "Low = lowest"}, {"a", "b"}}})},
      {{"columns", "update", "t", "c", "--title", "New"},
       ColumnsCommand(UpdateColumnArgs{.table_id = "t", .column_id = "c", .title = "New"})},
      {{"columns", "delete", "t", "c"}, ColumnsCommand(DeleteColumnArgs{.table_id = "t", .column_id = "c"})},
      {{"columns", "rm", "t", "c", "--yes", "--plain"},
       ColumnsCommand(DeleteColumnArgs{.table_id = "t", .column_id = "c", .yes = true, .output = kPlain})},
      {{"rows", "get", "t", "r"}, RowsCommand(GetRowArgs{.table_id = "t", .row_id = "r"})},
      {{"rows", "get", "t", "r", "--view-id", "v", "--json"},
       RowsCommand(GetRowArgs{.table_id = "t", .row_id = "r", .view_id = "v", .output = kJson})},
      {{"rows", "query", "t"}, RowsCommand(QueryArgs{.table_id = "t"})},
      {{"rows", "query", "--view-id", "v", "--query", "{\"filter\":1}", "--columns", "a,b", "--columns", "c",
        "--offset", "0", "--all", "--plain"},
       RowsCommand(QueryArgs{.view_id = "v",
                             .query = "{\"filter\":1}",
                             .columns = {"a,b", "c"},
                             .offset = 0,
                             .all = true,
                             .output = kPlain})},
      {{"rows", "query", "t", "--filter-file", "f.json", "--sort-file", "s.json", "--cursor", "cur", "--limit",
        "10000"},
       RowsCommand(QueryArgs{.table_id = "t",
                             .filter_file = "f.json",
                             .sort_file = "s.json",
                             .cursor = "cur",
                             .limit = 10000})},
      {{"rows", "query", "t", "--query-file", "q.json", "--limit", "1", "--json"},
       RowsCommand(QueryArgs{.table_id = "t", .query_file = "q.json", .limit = 1, .output = kJson})},
      {{"rows", "import", "t", "data.CSV"}, RowsCommand(ImportRowsArgs{.table_id = "t", .file = "data.CSV"})},
      {{"rows", "import", "t", "in.txt", "--mapping", "m.json", "--map", "a=A", "--map", "no-equals",
        "--date-format", "d=%m/%d/%Y", "--ignore-unmapped", "--dry-run", "--input-format", "csv"},
       RowsCommand(ImportRowsArgs{.table_id = "t",
                                  .file = "in.txt",
                                  .mapping = "m.json",
                                  .mappings = {"a=A", "no-equals"},
                                  .date_formats = {"d=%m/%d/%Y"},
                                  .ignore_unmapped = true,
                                  .dry_run = true,
                                  .input_format = shared::InputFormatArg::Csv})},
      {{"views", "list", "t"}, ViewsCommand(ViewListArgs{.table_id = "t"})},
      {{"views", "ls", "t", "--json"}, ViewsCommand(ViewListArgs{.table_id = "t", .output = kJson})},
      {{"views", "get", "--plain", "https://x/v"},
       ViewsCommand(GetView{{.view_id = "https://x/v", .output = kPlain}})},
      {{"views", "properties", "create", "v", "--name", "  Score  ", "--type", "number"},
       ViewsCommand(PropertiesCommand(
           CreateViewPropertyArgs{.view_id = "v", .name = "Score", .column_type = ColumnTypeArg::Number}))},
      {{"views", "properties", "create", "v", "--name", "R", "--type", "relation", "--related-collection-id",
        kCollection, "--json"},
       ViewsCommand(PropertiesCommand(CreateViewPropertyArgs{.view_id = "v",
                                                             .name = "R",
                                                             .column_type = ColumnTypeArg::Relation,
                                                             .related_collection_id = kCollection,
                                                             .output = kJson}))},
      {{"views", "properties", "delete", "v", "p"},
       ViewsCommand(PropertiesCommand(DeleteViewPropertyArgs{.view_id = "v", .property_id = "p"}))},
      {{"views", "properties", "rm", "v", "p", "--yes"},
       ViewsCommand(PropertiesCommand(DeleteViewPropertyArgs{.view_id = "v", .property_id = "p", .yes = true}))},
      {{"views", "joins", "list", "v"}, ViewsCommand(JoinsCommand(ListViewJoins{{.view_id = "v"}}))},
      {{"views", "joins", "ls", "v", "--plain"},
       ViewsCommand(JoinsCommand(ListViewJoins{{.view_id = "v", .output = kPlain}}))},
      {{"views", "joins", "create", "v", "--target-id", kCompactUpperCollection, "--left-key", " l ", "--right-key",
        "r", "--property", "p1", "--property", "  p2  "},
       ViewsCommand(JoinsCommand(CreateViewJoinArgs{.view_id = "v",
                                                    .target_id = kCollection,
                                                    .left_key = "l",
                                                    .right_key = "r",
                                                    .selected_property_ids = {"p1", "p2"}}))},
      {{"views", "joins", "create", "v", "--target-id",
        "https://www.brivel.com/acme/Tasks-0a1b2c3d4e5f60718293a4b5c6d7e8f9?v=1#x", "--left-key", "l",
        "--right-key", "r", "--property", "p", "--property", "p"},
       ViewsCommand(JoinsCommand(CreateViewJoinArgs{.view_id = "v",
                                                    .target_id = kCollection,
                                                    .left_key = "l",
                                                    .right_key = "r",
                                                    .selected_property_ids = {"p", "p"},
                                                    .brivel_version = "2025-01-01"})),
       {{"BRIVEL_API_VERSION", "2025-01-01"}}},
      {{"views", "joins", "update", "v", "j", "--target-id", kCollection, "--left-key", "l", "--right-key", "r",
        "--property", "p", "--brivel-version", "2024-06-01", "--json"},
       ViewsCommand(JoinsCommand(UpdateViewJoinArgs{.join = {.view_id = "v",
                                                             .target_id = kCollection,
                                                             .left_key = "l",
                                                             .right_key = "r",
                                                             .selected_property_ids = {"p"},
                                                             .brivel_version = "2024-06-01",
                                                             .output = kJson},
                                                    .join_id = "j"})),
       {{"BRIVEL_API_VERSION", "2025-01-01"}}},
      {{"views", "joins", "delete", "v", "j"},
       ViewsCommand(JoinsCommand(DeleteViewJoinArgs{.view_id = "v", .join_id = "j"}))},
      {{"views", "joins", "rm", "v", "j", "--yes", "--json"},
       ViewsCommand(JoinsCommand(DeleteViewJoinArgs{.view_id = "v", .join_id = "j", .yes = true, .output = kJson}))},
      {{"views", "detach-data-source", "https://www.brivel.com/x-0a1b2c3d4e5f60718293a4b5c6d7e8f9"},
       ViewsCommand(DetachViewDataSourceArgs{.view_id = "https://www.brivel.com/x-0a1b2c3d4e5f60718293a4b5c6d7e8f9"})},
      {{"views", "detach-data-source", "v", "--yes", "--plain"},
       ViewsCommand(DetachViewDataSourceArgs{.view_id = "v", .yes = true, .output = kPlain})},
  };
}

// Runs every case through expect_reads with kReadRavo, the ravo reader.
TEST(RavoTreeTest, ReadsEveryLeaf) { testing::ravo_line().expect_reads(testing::kReadRavo, leaf_cases()); }

// The defined names of the subcommands a parse chose, below `ravo`.
std::string chosen_path(const cli::Matches& ravo) {
  // Follows the chain of chosen subcommands down from `ravo`, joining names with single spaces.
  // `views joins list v` gives "views joins list", and no chosen subcommand gives the empty
  // string.
  std::string path;
  for (const cli::SubcommandMatches* sub = ravo.subcommand(); sub != nullptr; sub = sub->matches.subcommand()) {
    path += (path.empty() ? "" : " ") + sub->name;
  }
  return path;
}

void collect_leaves(const cli::Command& command, const std::string& prefix, std::set<std::string>& out) {
  for (const cli::Command& sub : command.subcommands()) {
    // Paths are space-joined from below `ravo`, in the same form chosen_path produces, so the two
    // sets compare directly.
    const std::string path = prefix.empty() ? sub.name() : prefix + " " + sub.name();
    // A command with no subcommands counts as a leaf; groups only contribute their prefix.
    if (sub.subcommands().empty()) {
      out.insert(path);
    } else {
      collect_leaves(sub, path, out);
    }
  }
}

TEST(RavoTreeTest, EveryLeafAndAliasIsRead) {
  std::set<std::string> leaves;
  collect_leaves(*testing::ravo_root().find({"ravo"}), "", leaves);
  // 24 = 1 (status) + 6 (tables) + 5 (columns) + 3 (rows) + 3 (views) + 2 (views properties) + 4
  // (views joins). A new leaf must raise this count and get a case in leaf_cases.
  EXPECT_EQ(leaves.size(), 24u);

  std::set<std::string> covered;
  for (const ReadCase& c : leaf_cases()) {
    // Each case is parsed with its own environment, since the joins cases set BRIVEL_API_VERSION.
    auto parsed = testing::ravo_line().parse(c.words, c.env);
    ASSERT_TRUE(parsed.ok()) << testing::joined(c.words);
    // The path is read from the matches below `ravo`, so the `ravo` word that ravo_line was built
    // with is not part of it.
    covered.insert(chosen_path(*parsed->subcommand_matches("ravo")));
  }
  // Set equality means every leaf is reached by at least one case and no case lands anywhere else.
  EXPECT_EQ(covered, leaves);
}

// Each alias must read into a record equal to the one its full name gives. `remove` is not an
// alias and is rejected in the next test.
TEST(RavoTreeTest, AliasesReadAsTheirCommand) {
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> pairs = {
      {{"tables", "ls", "--json"}, {"tables", "list", "--json"}},
      {{"columns", "rm", "t", "c", "--yes"}, {"columns", "delete", "t", "c", "--yes"}},
      {{"views", "ls", "t"}, {"views", "list", "t"}},
      {{"views", "properties", "rm", "v", "p"}, {"views", "properties", "delete", "v", "p"}},
      {{"views", "joins", "ls", "v"}, {"views", "joins", "list", "v"}},
      {{"views", "joins", "rm", "v", "j"}, {"views", "joins", "delete", "v", "j"}},
  };
  for (const auto& [alias, name] : pairs) {
    SCOPED_TRACE(testing::joined(alias));
    auto by_alias = testing::ravo_line().read(testing::kReadRavo, alias);
    auto by_name = testing::ravo_line().read(testing::kReadRavo, name);
    ASSERT_TRUE(by_alias.ok()) << by_alias.error().text();
    ASSERT_TRUE(by_name.ok());
    EXPECT_TRUE(*by_alias == *by_name);
  }
}

// Every group level, including `ravo` itself (the empty word list), must fail without a subcommand
// by showing help: error kind DisplayHelpOnMissingArgumentOrSubcommand with exit code 2.
TEST(RavoTreeTest, EveryLevelNeedsASubcommand) {
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {}, {"tables"}, {"columns"}, {"rows"}, {"views"}, {"views", "properties"}, {"views", "joins"}}) {
    SCOPED_TRACE(testing::joined(words));
    auto parsed = testing::ravo_line().parse(words);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().kind(), cli::ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand);
    EXPECT_EQ(parsed.error().exit_code(), 2);
    // The short help of that level.
    EXPECT_NE(parsed.error().text().find("\nUsage: brv ravo"), std::string::npos) << parsed.error().text();
  }
  // Other usage errors. An output switch given to a group is unknown there. An undefined name is
  // an invalid subcommand. Names are case-sensitive (`Status`). `remove` is not accepted for
  // `joins delete`.
  testing::ravo_line().expect_usage_errors({
      {{"tables", "--json"}, cli::ErrorKind::UnknownArgument},
      {{"tables", "drop"}, cli::ErrorKind::InvalidSubcommand, "unrecognized subcommand 'drop'"},
      {{"Status"}, cli::ErrorKind::InvalidSubcommand},
      {{"views", "joins", "remove", "v", "j"}, cli::ErrorKind::InvalidSubcommand},
  });
}

// Feeds the reader matches that no parse produced, so the reader's own checks decide the outcome.
// The three cases are: no subcommand at all, an unknown subcommand name, and a leaf missing a
// required value.
TEST(RavoTreeTest, ReaderGuardsAgainstMatchesItDidNotDefine) {
  cli::Matches none;
  auto missing = ravo_command_from_matches(none);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message(), "a subcommand is required but one was not provided");

  cli::Matches other;
  other.set_subcommand("frobnicate", cli::Matches());
  auto unknown = ravo_command_from_matches(other);
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().message(), "the subcommand 'frobnicate' wasn't recognized");

  // A leaf whose required value is absent fails naming the id, and nothing
  // partial comes back.
  cli::Matches tables;
  cli::Matches get;
  // table_id is declared but given no value, which is the required-and-absent case the reader must
  // report.
  get.define("table_id");
  // json and plain get explicit false values, so table_id is the only thing the reader can find
  // missing.
  get.entry("json").values.emplace_back(false);
  get.entry("plain").values.emplace_back(false);
  tables.set_subcommand("get", std::move(get));
  cli::Matches ravo;
  ravo.set_subcommand("tables", std::move(tables));
  // The matches are nested as `tables` then `get` under the root, the shape a parse of `tables
  // get` takes.
  auto absent = ravo_command_from_matches(ravo);
  ASSERT_FALSE(absent.ok());
  EXPECT_EQ(absent.error().message(), "the following required argument was not provided: table_id");
}

}  // namespace
}  // namespace brv::commands::ravo
