// The help texts of the ravo tree: about lines, long abouts, listings with
// their aliases, argument rows, and the long-help texts byte for byte (as
// golden files).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/golden.h"
#include "unit/commands/ravo/ravo_args_test_util.h"

namespace brv::commands::ravo {
namespace {

using Names = std::vector<std::string>;

// The escape byte that opens terminal styling sequences; group help is checked to contain none of
// it.
const std::string kEsc = "\x1b";

// The path is taken by value, so appending the flag leaves the caller's vector alone. The
// resulting words, e.g. {"views", "get", "--help"}, go to ravo_line's stop_text, and the tests
// treat what comes back as the help that command prints.
std::string help_of(std::vector<std::string> path, const char* flag) {
  path.push_back(flag);
  return testing::ravo_line().stop_text(path);
}

using testing::ends_with;

// The commands whose long help ends with a text of their own. Each text is
// kept byte for byte in tests/golden/ravo_help/ravo_<path>.golden.
const std::vector<Names> kCommandsWithLongHelpText = {
    {},
    {"status"},
    {"tables", "list"},
    {"tables", "get"},
    {"tables", "optimizations"},
    {"tables", "plan"},
    {"tables", "apply"},
    {"tables", "ensure-model-view"},
    {"columns", "optimize"},
    {"columns", "unoptimize"},
    {"columns", "create"},
    {"columns", "update"},
    {"columns", "delete"},
    {"rows", "get"},
    {"rows", "query"},
    {"rows", "import"},
    {"views", "list"},
    {"views", "get"},
    {"views", "properties", "create"},
    {"views", "properties", "delete"},
    {"views", "joins", "list"},
    {"views", "joins", "create"},
    {"views", "joins", "update"},
    {"views", "joins", "delete"},
    {"views", "detach-data-source"},
};

// Joins the path onto "ravo" with underscores. {"views", "joins", "list"} gives
// golden/ravo_help/ravo_views_joins_list.golden, and the empty path gives
// golden/ravo_help/ravo.golden, so each listed path maps to exactly one file.
std::string long_help_golden(const Names& path) {
  std::string name = "ravo";
  for (const std::string& step : path) name += "_" + step;
  return "golden/ravo_help/" + name + ".golden";
}

// The command at `path` below `brv ravo`; null when there is none.
const cli::Command* ravo_command_at(const Names& path) {
  // Starts at `ravo` under the root of ravo_line's tree, so the empty path returns `ravo` itself.
  const cli::Command* at = testing::ravo_line().root().find_subcommand("ravo");
  for (const std::string& step : path) {
    // Once a step is not found, the remaining steps are skipped and null is returned, rather than
    // dereferencing the null command.
    if (at == nullptr) break;
    at = at->find_subcommand(step);
  }
  return at;
}

// Every command below `command` (itself included) that has a long-help
// text, by its path.
void collect_long_help_texts(const cli::Command& command, const Names& path, std::vector<Names>& found) {
  // The path is recorded before descending, so a group's own text counts as well as its
  // children's. Only commands whose after_long_help() is set land in `found`.
  if (command.after_long_help()) found.push_back(path);
  for (const cli::Command& sub : command.subcommands()) {
    // Each child gets its own copy of the path, so siblings never see each other's names.
    Names below = path;
    below.push_back(sub.name());
    collect_long_help_texts(sub, below, found);
  }
}

// Both sides are sorted, so the order of kCommandsWithLongHelpText doesn't matter. The equality
// fails when a command gains a long-help text that is not listed, and also when a listed command
// loses its text.
TEST(RavoHelpTest, EveryLongHelpTextHasAGoldenFile) {
  std::vector<Names> found;
  collect_long_help_texts(*ravo_command_at({}), {}, found);
  std::sort(found.begin(), found.end());
  std::vector<Names> listed = kCommandsWithLongHelpText;
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(found, listed);
}

// For each listed command, the text must match its golden file, `--help` must end with that text,
// and `-h` must show neither the text nor an environment section.
TEST(RavoHelpTest, LongHelpEndsWithTheCommandsText) {
  for (const Names& path : kCommandsWithLongHelpText) {
    SCOPED_TRACE("ravo " + testing::joined(path));
    const cli::Command* command = ravo_command_at(path);
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->after_long_help());
    const std::string golden = long_help_golden(path);
    // Compares the command's in-memory text with the golden file before the file is read back
    // below for the help checks.
    test::expect_matches_golden(golden, *command->after_long_help(), "the long help text of ravo " + testing::joined(path));
    const std::string text = test::read_golden(golden);
    // The text must be non-empty, since its opening characters are what the short-help check
    // searches for.
    ASSERT_FALSE(text.empty());
    const std::string long_help = help_of(path, "--help");
    // The long help must end with a blank line, then the golden text, then exactly one newline, so
    // nothing may follow the text.
    EXPECT_TRUE(ends_with(long_help, "\n\n" + text + "\n")) << long_help;
    const std::string short_help = help_of(path, "-h");
    // Only the first 12 characters of the text are searched for (fewer if the text is shorter);
    // finding none of them shows that the short help leaves the text out.
    EXPECT_EQ(short_help.find(text.substr(0, 12)), std::string::npos) << short_help;
    EXPECT_EQ(short_help.find("Environment Variables:"), std::string::npos) << short_help;
  }
}

// The pure grouping levels, each expected to print the same help for `-h` and `--help`, with no
// escape bytes in it.
TEST(RavoHelpTest, GroupsHaveNoLongHelpText) {
  for (const std::vector<std::string>& path : std::vector<std::vector<std::string>>{
           {"tables"}, {"columns"}, {"rows"}, {"views"}, {"views", "properties"}, {"views", "joins"}}) {
    SCOPED_TRACE(testing::joined(path));
    const std::string help = help_of(path, "--help");
    EXPECT_EQ(help.find(kEsc), std::string::npos) << help;
    // Identical output for both flags shows that the group has neither a long-help text nor a long
    // about that only `--help` would add.
    EXPECT_EQ(help, help_of(path, "-h"));
  }
}

// Commands sections must list subcommands in definition order, with the generated `help` entry
// last. About lines that carry an alias must show the alias suffix.
TEST(RavoHelpTest, ListingsInDefinitionOrderWithAliases) {
  struct Case {
    std::vector<std::string> path;
    Names names;
  };
  const std::vector<Case> cases = {
      {{}, {"status", "tables", "columns", "rows", "views", "help"}},
      {{"tables"}, {"list", "get", "optimizations", "plan", "apply", "ensure-model-view", "help"}},
      {{"columns"}, {"optimize", "unoptimize", "create", "update", "delete", "help"}},
      {{"rows"}, {"get", "query", "import", "help"}},
      {{"views"}, {"list", "get", "properties", "joins", "detach-data-source", "help"}},
      {{"views", "properties"}, {"create", "delete", "help"}},
      {{"views", "joins"}, {"list", "create", "update", "delete", "help"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::joined(c.path));
    // help_section pulls the entries of the `Commands` section out of the short help; they are
    // compared in order against c.names.
    EXPECT_EQ(testing::help_section(help_of(c.path, "-h"), "Commands"), c.names);
  }
  // A plain substring search. Parts that end in "\n" also pin that nothing, such as an alias
  // suffix, follows the about text on its line.
  const auto has_line = [](const std::string& help, const std::string& part) {
    return help.find(part) != std::string::npos;
  };
  const std::string tables = help_of({"tables"}, "-h");
  EXPECT_TRUE(has_line(tables, "List all tables in the current workspace [aliases: ls]")) << tables;
  EXPECT_TRUE(has_line(tables, "Make sure a table has a model view, and print its ID\n")) << tables;
  EXPECT_TRUE(has_line(help_of({"columns"}, "-h"), "Delete a column [aliases: rm]"));
  const std::string views = help_of({"views"}, "-h");
  EXPECT_TRUE(has_line(views, "List the saved views for a table [aliases: ls]")) << views;
  EXPECT_TRUE(has_line(views, "Get one resolved saved view\n")) << views;
  EXPECT_TRUE(has_line(help_of({"views", "properties"}, "-h"), "Delete a custom property [aliases: rm]"));
  const std::string joins = help_of({"views", "joins"}, "-h");
  EXPECT_TRUE(has_line(joins, "List saved joins and their selected properties [aliases: ls]")) << joins;
  EXPECT_TRUE(has_line(joins, "Delete a view-owned join and its projected properties [aliases: rm]")) << joins;
  // The root listing must carry each group's about line; the `help` entry's line is not checked
  // here.
  const std::string ravo = help_of({}, "-h");
  for (const char* about : {"Show Ravo workspace storage status", "Inspect Ravo tables and schemas",
                            "Manage Ravo columns", "Query Ravo rows", "Inspect Ravo views"}) {
    EXPECT_TRUE(has_line(ravo, about)) << about;
  }
}

// A short help starts with the about line, and a long help starts with the long about; each is
// followed by a blank line and the usage. In the last four cases the two are equal, so both flags
// begin the same way.
TEST(RavoHelpTest, LongAboutsShowOnlyWithLongHelp) {
  struct Case {
    std::vector<std::string> path;
    std::string about;
    std::string long_about;
  };
  const std::vector<Case> cases = {
      {{"tables", "ensure-model-view"}, "Make sure a table has a model view, and print its ID",
       "Make sure a table has a model view, and print its ID\n\nA model view syncs the whole table into a Brivel "
       "database. Create that database with `brv datasources create-from-ravo`. Safe to repeat."},
      {{"views", "get"}, "Get one resolved saved view",
       "Get one resolved saved view\n\nIncludes related collection IDs in human and plain output and column config "
       "in JSON."},
      {{"views", "detach-data-source"}, "Stop a view from syncing into its Brivel database",
       "Stop a view from syncing into its Brivel database\n\nThe database's pages stay and become editable in "
       "Brivel."},
      {{"tables", "get"}, "Get a table and its schema", "Get a table and its schema"},
      {{"columns", "optimize"}, "Make a column faster for supported filters and sorting",
       "Make a column faster for supported filters and sorting"},
      {{"rows", "import"}, "Import CSV rows into an existing table, upserting by its unique key",
       "Import CSV rows into an existing table, upserting by its unique key"},
      {{"views", "joins", "update"}, "Replace a join's target, keys, and properties; keep its source type",
       "Replace a join's target, keys, and properties; keep its source type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::joined(c.path));
    // rfind with position 0 can only match at the very start, so comparing its result with 0 is a
    // prefix test.
    EXPECT_EQ(help_of(c.path, "-h").rfind(c.about + "\n\nUsage: brv ravo ", 0), 0u) << help_of(c.path, "-h");
    EXPECT_EQ(help_of(c.path, "--help").rfind(c.long_about + "\n\nUsage: brv ravo ", 0), 0u)
        << help_of(c.path, "--help");
  }
}

// Each part is a substring of the command's short help. Leading spaces and the padding between
// name and description belong to the expected text. For example, `tables get` pads `<TABLE_ID>`
// with two spaces, while `columns optimize` pads it with three to line up with `<COLUMN_ID>`, so a
// change in column width breaks these rows.
TEST(RavoHelpTest, ArgumentRows) {
  struct Case {
    std::vector<std::string> path;
    std::vector<std::string> parts;  // each found in the short help
  };
  const std::vector<Case> cases = {
      {{"status"},
       {"      --check  Exit non-zero unless the Ravo status is ready\n", "      --json   Output as JSON\n",
        "      --plain  Output as tab-separated values with no headers\n"}},
      {{"tables", "get"}, {"  <TABLE_ID>  Table ID\n"}},
      {{"tables", "plan"}, {"--file <PATH>  JSON file containing a desired table declaration\n"}},
      {{"tables", "apply"},
       {"--file <PATH>  JSON file containing a desired table declaration\n",
        "--yes          Skip confirmation for destructive changes\n"}},
      {{"columns", "optimize"},
       {"  <TABLE_ID>   Table ID\n", "  <COLUMN_ID>  Column ID\n",
        "--timeout <TIMEOUT>  Maximum wait in seconds; a timeout does not cancel the background build [default: "
        "300]\n"}},
      {{"columns", "unoptimize"}, {"Skip confirmation; this removes optimization indexes, not column data\n"}},
      {{"columns", "create"},
       {"--type <COLUMN_TYPE>", "Column type [possible values: text, number, checkbox, date, timestamp, select, "
                                "multi-select, person, relation, json, array-text, array-number, array-checkbox, "
                                "array-date, array-timestamp, array-person, array-relation]\n",
        "--related-collection-id <COLLECTION_ID>",
        "Whether cells in the column can be updated [default: read-only] [possible values: read-only, read-write]\n",
        "--option <NAME=TITLE>", "--mutability <MUTABILITY>"}},
      {{"columns", "update"}, {"--title <TITLE>", "New human-readable column title\n"}},
      {{"rows", "get"}, {"<ROW_ID>", "Stable row ID returned by rows query\n", "--view-id <VIEW_ID>"}},
      {{"rows", "query"},
       {"  [TABLE_ID]  Table ID; omit when using --view-id\n", "--query <JSON>", "--query-file <PATH>",
        "--filter-file <PATH>", "--sort-file <PATH>", "--columns <COLUMN_ID>", "--cursor <CURSOR>",
        "--offset <OFFSET>", "--limit <LIMIT>", "Maximum number of rows to return (default 100, maximum 10000)\n",
        "--all"}},
      {{"rows", "import"},
       {"  <TABLE_ID>  Existing destination table ID\n", "  <FILE>      CSV file to import\n",
        "--mapping <PATH>", "--map <DESTINATION=HEADER>", "--date-format <DESTINATION=FORMAT>",
        "--ignore-unmapped", "--dry-run", "--input-format <INPUT_FORMAT>",
        "Input format (currently csv) [possible values: csv]\n"}},
      {{"views", "properties", "create"},
       {"--name <NAME>", "Human-readable property name\n", "--type <COLUMN_TYPE>", "Property type [possible values: "}},
      {{"views", "properties", "delete"}, {"<PROPERTY_ID>  Custom property ID\n"}},
      {{"views", "joins", "create"},
       {"--target-id <TARGET_ID>", "--left-key <LEFT_KEY>", "--right-key <RIGHT_KEY>", "--property <PROPERTY_ID>",
        "--brivel-version <VERSION>",
        "Brivel API version used while resolving database and data source targets [env: BRIVEL_API_VERSION]\n"}},
      {{"views", "joins", "update"}, {"  <VIEW_ID>  View ID\n", "  <JOIN_ID>  Join ID from `views joins list`\n"}},
      {{"views", "joins", "delete"}, {"  <JOIN_ID>  Join ID\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::joined(c.path));
    const std::string help = help_of(c.path, "-h");
    // A missing part is reported together with the whole help, and the loop goes on to check the
    // remaining parts.
    for (const std::string& part : c.parts) EXPECT_NE(help.find(part), std::string::npos) << part << "\n" << help;
  }
  // Only `rows import` goes without the output switches.
  EXPECT_EQ(help_of({"rows", "import"}, "-h").find("--json"), std::string::npos);
}

}  // namespace
}  // namespace brv::commands::ravo
