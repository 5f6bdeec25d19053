// The command line of `brv datasources`: what each subcommand reads, what
// the parser refuses, and the long-help texts byte for byte.
#include "commands/datasources/datasources_args.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cli/parser.h"
#include "support/command_line.h"

namespace brv::commands::datasources::datasources_args_test {
namespace {

// Both ids hold the same digits, dashed and compact; the parser normalises compact ids to the
// dashed form kId.
constexpr const char* kId = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kCompactId = "0f8fad5bd9cb469fa16570867728950e";
constexpr const char* kPageId = "40e104cd-477e-81be-9aae-f5322cd1cb74";

// The group requires a subcommand and shows help when given no arguments, matching what the real
// binary builds.
cli::Command datasources_root() {
  return cli::Command("brv").subcommand(
      datasources_command_augment(cli::Command("datasources").subcommand_required().arg_required_else_help()));
}

// `brv datasources …`
const testing::CommandLine& datasources_line() {
  // Built once and shared by every test in this file.
  static const testing::CommandLine line(datasources_root(), {"datasources"});
  return line;
}

QueryArgs query(std::string id = kId) {
  QueryArgs args;
  args.id = std::move(id);
  return args;
}

// "+7" parses as 7. A sort value is trimmed, and its last word is taken as the direction: "  Due
// Date   desc " becomes Due Date descending, and a bare "Name" is ascending. BRIVEL_API_VERSION
// fills the version only when --brivel-version is absent.
TEST(DatasourcesArgsTest, ReadsEachSubcommand) {
  using Case = testing::ReadCase<DatasourcesCommand>;
  QueryArgs limited = query();
  limited.limit = 7;
  QueryArgs sorted = query();
  sorted.sort = {{"Due Date", true}, {"Name", false}};
  QueryArgs full = query();
  full.limit = 100000;
  full.start_cursor = "c1";
  full.filter = "{\"a\":1}";
  full.brivel_version = "2026-12-01";
  full.output.json = true;
  QueryArgs from_file = query();
  from_file.filter_file = "-";
  from_file.output.plain = true;
  from_file.brivel_version = "from-env";
  // A database link yields the 32 hex digits after the last dash of its path; the query string is
  // ignored.
  QueryArgs link = query();

  // Positional fields: template, parent, idempotency key, version, then the json/plain output
  // pair.
  CreateFromRavoArgs create{"t1", kPageId, "k", std::nullopt, {false, true}};
  // The parent link carries a p query parameter, and its id wins over the page id in the path, so
  // the expected parent is kId.
  CreateFromRavoArgs create_link{"t1", kId, std::nullopt, "v", {true, false}};

  const std::vector<Case> cases = {
      {{"query", kId}, query()},
      {{"query", kCompactId, "--limit", "+7"}, limited},
      {{"query", kId, "--sort", "  Due Date   desc ", "-s", "Name"}, sorted},
      {{"query", kId, "--limit", "100000", "--start-cursor", "c1", "--filter", "{\"a\":1}", "--brivel-version",
        "2026-12-01", "--json"},
       full,
       {{"BRIVEL_API_VERSION", "from-env"}}},
      {{"query", kId, "--filter-file", "-", "--plain"}, from_file, {{"BRIVEL_API_VERSION", "from-env"}}},
      {{"query", std::string("https://www.brivel.com/Tasks-") + kCompactId + "?v=1"}, link},
      {{"resolve", "https://x/y"}, ResolveArgs{"https://x/y", std::nullopt, {false, false}}},
      {{"resolve", "db", "--json"}, ResolveArgs{"db", "env-v", {true, false}}, {{"BRIVEL_API_VERSION", "env-v"}}},
      {{"create-from-ravo", "t1", "--parent", kPageId, "--idempotency-key", "k", "--plain"}, create},
      {{"create-from-ravo", "t1", "--parent",
        std::string("https://www.brivel.com/Acceptance-") + "40e104cd477e81be9aaef5322cd1cb74?p=" + kCompactId,
        "--brivel-version", "v", "--json"},
       create_link},
      {{"subsets", "list", kCompactId}, SubsetsArgs{{kId, std::nullopt, {false, false}}}},
      {{"subsets", "ls", kId, "--plain"}, SubsetsArgs{{kId, std::nullopt, {false, true}}}},
  };
  datasources_line().expect_reads(&datasources_command_from_matches, cases);
}

// Digit parsing does not trim, so " 5" and "-1" fail where "+7" passed. A two-word sort whose last
// word is not a direction reports that word. The pairs filter/filter-file and json/plain conflict.
TEST(DatasourcesArgsTest, RefusesBadCommandLines) {
  datasources_line().expect_usage_errors({
      {{"query", kId, "--limit", "0"}, cli::ErrorKind::ValueValidation, "limit must be at least 1"},
      {{"query", kId, "--limit=-1"}, cli::ErrorKind::ValueValidation, "invalid digit found in string"},
      {{"query", kId, "--limit", " 5"}, cli::ErrorKind::ValueValidation, "invalid digit found in string"},
      {{"query", kId, "--sort", "Due Date"}, cli::ErrorKind::ValueValidation, "got direction `Date`"},
      {{"query", kId, "--sort", "   "}, cli::ErrorKind::ValueValidation, "sort cannot be empty"},
      {{"query", kId, "--filter", "{}", "--filter-file", "f.json"}, cli::ErrorKind::ArgumentConflict, ""},
      {{"query", kId, "--json", "--plain"}, cli::ErrorKind::ArgumentConflict, ""},
      {{"query", "abc"},
       cli::ErrorKind::ValueValidation,
       "Invalid database or data source `abc`. Expected a UUID or a link to a Brivel database."},
      {{"query"}, cli::ErrorKind::MissingRequiredArgument, ""},
      {{"resolve"}, cli::ErrorKind::MissingRequiredArgument, ""},
      {{"create-from-ravo", "t1"}, cli::ErrorKind::MissingRequiredArgument, "--parent"},
      {{"create-from-ravo", "t1", "--parent", "abc"},
       cli::ErrorKind::ValueValidation,
       "Invalid page `abc`. Expected a Brivel page ID or a link to a Brivel page."},
      {{"subsets"}, cli::ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand, ""},
      {{"subsets", "list", "abc"}, cli::ErrorKind::ValueValidation, "Invalid database or data source `abc`."},
  });
}

// Appending --help makes the parser stop and return the long help as text.
std::string long_help(std::vector<std::string> words) {
  words.push_back("--help");
  return datasources_line().stop_text(words);
}

using testing::ends_with;

// The environment section shared by the alpha commands, with its heading in bold-underline
// escapes; its BRIVEL_ENV line differs from the query/resolve wording.
const std::string kAlphaEnv =
    "\x1b[1;4mEnvironment Variables:\x1b[0m\n"
    "  BRIVEL_API_BASE_URL         Base URL for public API requests (default varies by --env)\n"
    "  BRIVEL_API_DOCS_BASE_URL    Base URL for OpenAPI lookups used to resolve the latest version\n"
    "  BRIVEL_API_TOKEN            Override the token used for authentication\n"
    "  BRIVEL_API_VERSION          Brivel-Version header to send (same as --brivel-version)\n"
    "  BRIVEL_CLI_EXPERIMENTS      Experiments to enable; set to ravo to enable this alpha (overrides user config)\n"
    "  BRIVEL_ENV                  Environment to target: local, dev, stg, prod (same as --env)\n"
    "  BRIVEL_HOME                 Override the CLI state root for cache and config\n"
    "  XDG_CACHE_HOME              XDG base directory for cached OpenAPI specs (fallback)\n"
    "  XDG_CONFIG_HOME             XDG base directory for config/auth state (fallback)\n";

// The shared group text is 21 lines, 20 newlines, and must end both query and resolve help
// exactly.
TEST(DatasourcesArgsTest, QueryAndResolveShareTheGroupText) {
  const std::string text = query_after_help();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20);  // 21 lines
  EXPECT_TRUE(ends_with(long_help({"query"}), text + "\n"));
  EXPECT_TRUE(ends_with(long_help({"resolve"}), text + "\n"));
  EXPECT_NE(text.find("  BRIVEL_ENV                  Environment to target for other CLI commands (same as --env)"),
            std::string::npos);
}

TEST(DatasourcesArgsTest, CreateFromRavoText) {
  const std::string expected =
      "\x1b[1;4mExamples:\x1b[0m\n"
      "  brv datasources create-from-ravo d9e05e97-880b-464b-a0f3-9edde6732d7a --parent "
      "40e104cd-477e-81be-9aae-f5322cd1cb74\n"
      "  brv datasources create-from-ravo d9e05e97-880b-464b-a0f3-9edde6732d7a --parent "
      "https://www.brivel.com/Acceptance-40e104cd477e81be9aaef5322cd1cb74 --json\n"
      "\n"
      "\x1b[1;4mNotes:\x1b[0m\n"
      "  Each view of the database syncs its own subset of the table's rows. Set a\n"
      "  view's subset with the SUBSET directives of the create_view and update_view\n"
      "  tools, for example through `brv api v1/tools/update_view`.\n"
      "  Plain output is: database ID, data source ID, first view ID, model view ID,\n"
      "  and whether this call created the database.\n"
      "  Needs the Ravo alpha: `brv experiments enable ravo`.\n"
      "\n" +
      kAlphaEnv;
  const std::string help = long_help({"create-from-ravo"});
  // A blank line must separate the command's own text from the examples.
  EXPECT_TRUE(ends_with(help, "\n\n" + expected)) << help;
}

TEST(DatasourcesArgsTest, SubsetsListText) {
  const std::string expected =
      "\x1b[1;4mExamples:\x1b[0m\n"
      "  brv datasources subsets list 6d8e4f2b-3c5e-4f70-9bac-1d2e3f4a5b6c\n"
      "  brv datasources subsets ls 6d8e4f2b-3c5e-4f70-9bac-1d2e3f4a5b6c --json\n"
      "\n"
      "\x1b[1;4mStates:\x1b[0m\n"
      "  incomplete   No full sync has finished since the subset last changed.\n"
      "  fits         Every row that matches the subset filter synced.\n"
      "  spills       More rows match than the limit allows; ROWS shows how many synced.\n"
      "  unsupported  The subset can't sync, so the sync skips the view. See --json.\n"
      "\n"
      "\x1b[1;4mNotes:\x1b[0m\n"
      "  Row counts are empty while a view is incomplete. --json also includes each\n"
      "  view's stored filter, which uses the data source's property IDs.\n"
      "  Needs the Ravo alpha: `brv experiments enable ravo`.\n"
      "\n" +
      kAlphaEnv;
  // The alias ls must give byte-for-byte the same help as list.
  for (const char* name : {"list", "ls"}) {
    const std::string help = long_help({"subsets", name});
    EXPECT_TRUE(ends_with(help, "\n\n" + expected)) << help;
  }
  // The group's help lists the subcommand's summary and names its alias.
  const std::string listing = long_help({"subsets"});
  EXPECT_NE(listing.find("List each view's Ravo subset and sync state"), std::string::npos) << listing;
  EXPECT_NE(listing.find("ls"), std::string::npos) << listing;
}

}  // namespace
}  // namespace brv::commands::datasources::datasources_args_test
