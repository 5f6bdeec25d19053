// The help texts of the ravo tree: about lines, long abouts, listings with
// their aliases, argument rows, and the long-help texts byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit/commands/ravo/ravo_args_test_util.h"

namespace brv::commands::ravo {
namespace {

using Names = std::vector<std::string>;

const std::string kEsc = "\x1b";

std::string heading(const std::string& title) { return kEsc + "[1;4m" + title + kEsc + "[0m"; }

// Each line after a line feed; a last empty line closes the section, so
// the next heading follows one empty line.
std::string lines(const std::vector<std::string>& body) {
  std::string out;
  for (const std::string& line : body) out += "\n" + line;
  if (!body.empty() && body.back().empty()) out += "\n";
  return out;
}

std::string help_of(std::vector<std::string> path, const char* flag) {
  path.push_back(flag);
  return testing::ravo_line().stop_text(path);
}

using testing::ends_with;

const std::string kDeclaration =
    heading("Table Declaration Format:") +
    lines({
        "  --file is a JSON object declaring the table's desired end state:",
        "",
        "  {",
        "    \"table\": {",
        "      \"name\": \"accounts\",",
        "      \"title\": \"Accounts\",",
        "      \"schema\": {",
        "        \"columns\": [",
        "          { \"name\": \"account_name\", \"title\": \"Account name\", \"type\": \"text\",",
        "            \"mutability\": \"read_write\" },",
        "          { \"name\": \"priority\", \"title\": \"Priority\", \"type\": \"select\",",
        "            \"selectOptions\": [ { \"name\": \"high\", \"title\": \"High\" },",
        "                               { \"name\": \"low\", \"title\": \"Low\" } ] }",
        "        ],",
        "        \"uniqueConstraints\": [ { \"columns\": [\"account_name\"] } ]",
        "      }",
        "    }",
        "  }",
        "",
        "  Every \"name\" is a stable identifier: the table name matches the same table",
        "  across applies. Table and column IDs never appear in declarations; related",
        "  collection scopes use a collection ID. Every \"title\" is",
        "  mutable display text. \"uniqueConstraints\" lists column names and may be",
        "  omitted; a later declaration may add a constraint, but constraints cannot",
        "  be removed. Column \"mutability\" is \"read_only\" by default and may be set",
        "  to \"read_write\". \"selectOptions\" is valid only for select and",
        "  multi-select columns; each option accepts an optional \"color\". Both",
        "  relation and array_relation columns must set \"config\" to",
        "  { \"entity_type\": \"collection\", \"id\": \"<COLLECTION_ID>\" }",
        "  to restrict values to rows in that Brivel collection. Surrounding",
        "  whitespace is trimmed from collection IDs. IDs must be non-nil UUIDs;",
        "  dashed or dashless IDs are normalized to lowercase dashed form.",
        "  Declarations are validated before authentication.",
        "",
    }) +
    heading("Column Types:") +
    lines({
        "  text number checkbox date timestamp select multi_select person relation json",
        "  array_text array_number array_checkbox array_date array_timestamp array_person",
        "  array_relation",
        "",
        "  Declarations use these snake_case names; the --type flag on",
        "  `ravo columns create` uses kebab-case (multi-select, array-text). Its",
        "  --mutability flag accepts read-only or read-write.",
        "",
    }) +
    heading("Workflow:") +
    lines({
        "  Run `plan` to preview changes, then `apply`. Apply creates a fresh plan",
        "  immediately before writing; the server rejects the write if the table",
        "  changes after that fresh plan.",
        "",
    });

const std::string kDeletion = heading("Confirmation:") +
                              lines({
                                  "  Deletion is destructive. Without --yes it prompts with both IDs and",
                                  "  defaults to no; --json and --plain do not bypass the prompt. Piped, CI,",
                                  "  and agent callers have no terminal, so the command fails there unless",
                                  "  --yes is passed.",
                                  "",
                              }) +
                              heading("Retries:") +
                              lines({
                                  "  If the response is lost the outcome is unknown. Re-read the resource",
                                  "  before retrying.",
                                  "",
                              });

const std::string kTargetResolution =
    heading("Target Resolution:") +
    lines({
        "  --target-id is probed as both an Ravo table and a Brivel data source. A",
        "  Brivel database ID or a copied database link resolves to its underlying",
        "  data source before the join is saved. The command fails when the target",
        "  matches neither, and when it matches both.",
        "",
    }) +
    heading("Updates:") +
    lines({
        "  update replaces the target, keys, and selected properties. Pass the",
        "  complete property list. Properties omitted from this update are removed",
        "  from the join. The target can change within the same source type; switching",
        "  between Ravo and Brivel requires deleting and creating the join.",
        "",
    }) +
    heading("Keys and Projection:") +
    lines({
        "  Every key is a property or column ID: --left-key comes from the base view",
        "  (`brv ravo views get`), --right-key and --property from the target.",
        "  --property is repeatable and its values must be unique.",
        "",
    }) +
    heading("Environment Variables:") +
    lines({
        "  BRIVEL_API_BASE_URL         Base URL for resolving Brivel database and data source targets (default "
        "varies by --env)",
        "  BRIVEL_API_TOKEN            API token for authentication (overrides keychain)",
        "  BRIVEL_API_VERSION          Brivel-Version header for target resolution (same as --brivel-version)",
        "  BRIVEL_BASE_URL             Base URL for Ravo requests (default varies by --env)",
        "  BRIVEL_CLI_EXPERIMENTS      Experiments to enable; set to ravo to enable this alpha (overrides user config)",
        "  BRIVEL_ENV                  Environment to target: local, dev, stg, prod (same as --env)",
        "  BRIVEL_KEYRING              Set to 0 to store auth in ~/.config/brivel/auth.json (owner-only) instead of "
        "the OS keychain",
        "  BRIVEL_WORKERS_CONFIG_FILE  Path to workers.json config file (same as --workers-config-file)",
        "  BRIVEL_WORKSPACE_ID         Workspace ID to operate on (overrides config default)",
    });

struct EpilogueCase {
  std::vector<std::string> path;
  std::string text;  // the whole long-help text
};

std::vector<EpilogueCase> epilogue_cases() {
  const std::string env = testing::kRavoEnvSection;
  return {
      {{},
       heading("Scope:") +
           lines({
               "  A narrow control surface over Brivel Ravo for scripts and agents:",
               "  workspace status, name-addressed table declarations, schema and view",
               "  inspection, column and view-property management, table indexes, and row",
               "  reads. There is no SQL and no single-row write; `rows import` is the only",
               "  command that writes row data.",
               "",
           }) +
           heading("Alpha Access:") +
           lines({
               "  The command is unrecognized until the local experiment is enabled:",
               "",
               "    brv experiments enable ravo",
               "",
               "  Agent environments may instead set BRIVEL_CLI_EXPERIMENTS=ravo, which",
               "  overrides the user config. Local enablement never grants server access;",
               "  the workspace also needs the ravo feature gate.",
               "",
           }) +
           heading("Output:") +
           lines({
               "  Structured commands print human tables on a terminal, tab-separated",
               "  records with --plain, and stable pretty-printed JSON with --json. Piped",
               "  output defaults to --plain. Data goes to stdout; confirmations,",
               "  continuation hints, and errors go to stderr.",
               "",
           }) +
           env},
      {{"status"},
       heading("Statuses:") +
           lines({
               "  not_provisioned  Ravo storage has not been created for this workspace",
               "  provisioning     Storage is being created",
               "  ready            Storage is available",
               "  failed           Provisioning failed",
               "",
               "  --check exits non-zero unless the status is ready. The status is still",
               "  written to stdout, so a script can read it and branch on the exit code.",
               "",
           }) +
           env},
      {{"tables", "list"},
       heading("Pagination:") +
           lines({
               "  Every gateway page is drained into one result; gateway cursors are not",
               "  exposed and --json prints a single array. A listing that needs more than",
               "  1000 pages fails rather than returning partial data.",
               "",
               "  Listing also refreshes the local cache that completes <TABLE_ID>",
               "  arguments, so run it once per workspace to get table ID completion.",
               "",
           }) +
           env},
      {{"tables", "get"},
       heading("Schema:") +
           lines({
               "  Tables and columns each carry three names: a stable \"name\" that",
               "  declarations address, a mutable \"title\" for display, and the",
               "  \"physicalName\" used in storage. IDs, not names, are what the imperative",
               "  commands and `brv ravo rows query` take.",
               "",
               "  Human and --plain output show each relation column's related",
               "  collection scope. Only --plain and --json include select options.",
               "",
           }) +
           env},
      {{"tables", "optimizations"},
       heading("Response:") +
           lines({
               "  compatibleIndexTypes lists physical index types supported for each",
               "  column. JSON includes all columns, indexes, resolved views, and column",
               "  usage. The API returns complete arrays or fails at the Ravo transport",
               "  limit; it does not return truncated results. Each index has an ordered",
               "  columns array. Every entry includes target; B-tree entries also include",
               "  sortDirection and nullsPosition.",
               "",
           }) +
           heading("Plain Output:") +
           lines({
               "  Plain output lists compatible index types only. Use --json for existing",
               "  indexes, resolved views, column usage, and table counts.",
               "",
           }) +
           env},
      {{"tables", "plan"}, kDeclaration + env},
      {{"tables", "apply"}, kDeclaration + env},
      {{"tables", "ensure-model-view"}, env},
      {{"columns", "optimize"},
       "Response:" +
           lines({
               "  JSON has tableId, columnId, ready, and indexes. Each index has id when",
               "  assigned, name, accessMethod, target, and status.",
               "",
               "Coverage:",
               "  Creates or reuses the indexes for supported filters and sorting.",
               "  Select and multi-select columns may need two indexes. Text search and",
               "  substring filters are not covered. Compound view optimization is separate.",
               "",
               "Execution:",
               "  Runs by default. --dry-run only reads the plan and current build status.",
               "  --wait polls until ready; --timeout sets the wait budget in seconds.",
               "  A timeout does not cancel the background build. Repeat optimize to retry.",
               "",
           }) +
           env},
      {{"columns", "unoptimize"},
       "Confirmation:" +
           lines({
               "  Removes only the column optimization indexes, preserving column data and",
               "  unrelated indexes. Use --yes to skip confirmation. Repeating is safe.",
               "",
           }) +
           env},
      {{"columns", "create"},
       heading("Names and Titles:") +
           lines({
               "  --name is a stable identifier that cannot be changed later; --title is",
               "  mutable display text that `brv ravo columns update` rewrites. Each",
               "  --option NAME=TITLE pair splits the same way, and NAME is what row",
               "  values and select filters use.",
               "",
           }) +
           heading("Select Options:") +
           lines({
               "  --option is repeatable and valid only with --type select or",
               "  multi-select. No imperative command changes a column's options after",
               "  creation; use a table declaration (`brv ravo tables plan`).",
               "",
           }) +
           heading("Mutability:") +
           lines({
               "  --mutability defaults to read-only and records whether a column's cells",
               "  may be updated after they are written. Changing it later is a",
               "  declaration change (`brv ravo tables plan`), not a `columns update`.",
               "",
           }) +
           heading("Related Collection:") +
           lines({
               "  --related-collection-id is required for relation and",
               "  array-relation columns. It restricts values to rows in that Brivel",
               "  collection. Pass a non-nil collection UUID; dashed or dashless IDs are",
               "  normalized to lowercase dashed form. Change it later with a table",
               "  declaration. Successful column creation and `tables get` calls cache",
               "  related collection IDs for",
               "  shell completion in the selected workspace.",
               "",
           }) +
           heading("Retries:") +
           lines({
               "  If the response is lost the outcome is unknown. Read",
               "  `brv ravo tables get <TABLE_ID>` before retrying.",
               "",
           }) +
           env},
      {{"columns", "update"}, env},
      {{"columns", "delete"}, kDeletion + env},
      {{"rows", "get"}, env},
      {{"rows", "query"},
       heading("Query JSON:") +
           lines({
               "  --query and --query-file take a JSON object with optional \"filter\" and",
               "  \"sorts\" keys. Columns are addressed by column ID from `brv ravo tables get`:",
               "",
               "  {",
               "    \"filter\": { \"columnId\": \"<COLUMN_ID>\", \"operator\": \"select_equals\",",
               "                \"value\": [\"Open\"] },",
               "    \"sorts\":  [ { \"columnId\": \"<COLUMN_ID>\", \"direction\": \"asc\" } ]",
               "  }",
               "",
               "  --filter-file contains just the \"filter\" value; --sort-file contains just",
               "  the \"sorts\" array. The server validates queries; rejected queries report",
               "  per-field diagnostics.",
               "",
           }) +
           heading("Filter Operators:") +
           lines({
               "  text_equals text_not_equals text_contains text_not_contains",
               "  number_equals number_not_equals number_greater_than",
               "  number_greater_than_or_equal_to number_less_than",
               "  number_less_than_or_equal_to checkbox_equals checkbox_not_equals",
               "  date_equals date_before date_after date_on_or_before date_on_or_after",
               "  select_equals select_not_equals multi_select_contains",
               "  multi_select_not_contains person_contains person_does_not_contain",
               "  array_contains array_not_contains",
               "  is_empty is_not_empty",
               "",
               "  select and multi_select operators take an array of option names. Person",
               "  operators take [{ \"type\": \"exact\", \"value\": \"<USER_UUID>\" }]",
               "  and also accept the unique relative operand { \"type\": \"relative\",",
               "  \"value\": \"me\" }.",
               "  Relation and array-relation columns support only is_empty",
               "  and is_not_empty, and cannot be sorted.",
               "  is_empty and is_not_empty take no value. Combine conditions with",
               "  { \"operator\": \"and\", \"children\": [ <filter>, <filter> ] }.",
               "",
           }) +
           heading("Response:") +
           lines({
               "  Each row carries a stable \"id\" and a \"cells\" object keyed by column ID.",
               "  The response's column metadata maps every column ID to its stable name,",
               "  display title, and physical name. --columns narrows the projection to the",
               "  column IDs passed.",
               "",
           }) +
           heading("Pagination:") +
           lines({
               "  Unsorted table queries continue with --cursor; sorted queries and joined views",
               "  may continue with --offset. A cursor cannot be combined with sorts.",
               "  --all fetches up to 100000 rows and errors beyond that.",
               "",
           }) +
           env},
      {{"rows", "import"},
       heading("Column Mapping:") +
           lines({
               "  CSV headers that match a destination column's stable name or display title",
               "  (ignoring case and punctuation) map automatically; use --map or --mapping",
               "  only for headers that don't. Destination columns are addressed by stable",
               "  name (see `brv ravo tables get`). Every column in the table's unique",
               "  constraint must be mapped and non-empty; rows are upserted by that key.",
               "  Unmapped CSV headers are an error unless --ignore-unmapped is set.",
               "",
           }) +
           heading("Mapping File Format:") +
           lines({
               "  --mapping is a JSON object keyed by destination column name. Each value is",
               "  the CSV header text, or an object with \"source\" and an optional \"format\":",
               "",
               "  {",
               "    \"customer_id\": \"Customer ID\",",
               "    \"signup_date\": { \"source\": \"Signup Date\", \"format\": \"%m/%d/%Y\" }",
               "  }",
               "",
               "  A destination may be mapped only once across --mapping and --map.",
               "  --date-format sets the format for a destination that is already mapped.",
               "",
           }) +
           heading("Date Formats:") +
           lines({
               "  Formats are chrono strftime strings (e.g. %m/%d/%Y) and apply only to date",
               "  and timestamp columns, including array variants. Without a format, dates",
               "  must be YYYY-MM-DD and timestamps RFC 3339 (e.g. 2026-08-13T17:00:00Z).",
               "",
           }) +
           heading("CSV Value Formats:") +
           lines({
               "  text          any text",
               "  number        JSON number (42, 3.14)",
               "  checkbox      true or false",
               "  date          YYYY-MM-DD, or the column's date format",
               "  timestamp     RFC 3339, or the column's date format",
               "  select        an option's stable name",
               "  multi_select  JSON array of option stable names ([\"high\",\"low\"])",
               "  person        canonical non-nil user UUID",
               "  relation  lowercase hyphenated non-nil Brivel block UUID",
               "  json          any JSON value",
               "  array_person  JSON array of canonical non-nil user UUIDs",
               "  array_relation  JSON array of unique relation UUIDs",
               "  array_*       JSON array of the element type ([1,2], [\"a\",\"b\"])",
               "",
               "  Empty cells store null (empty string for text and select) and are rejected",
               "  for checkbox, multi_select, and array columns.",
               "",
           }) +
           env},
      {{"views", "list"}, env},
      {{"views", "get"}, env},
      {{"views", "properties", "create"}, env},
      {{"views", "properties", "delete"}, kDeletion + env},
      {{"views", "joins", "list"}, env},
      {{"views", "joins", "create"}, kTargetResolution},
      {{"views", "joins", "update"}, kTargetResolution},
      {{"views", "joins", "delete"}, kDeletion + env},
      {{"views", "detach-data-source"},
       heading("Effect:") +
           lines({
               "  The view stops syncing into its Brivel database. The database and its",
               "  pages stay, and their properties become editable in Brivel. The view",
               "  and its Ravo table are unchanged. There is no reattach.",
               "",
           }) +
           heading("Confirmation:") +
           lines({
               "  Without --yes it prompts with the view ID and defaults to no; --json and",
               "  --plain do not bypass the prompt. Piped, CI, and agent callers have no",
               "  terminal, so the command fails there unless --yes is passed.",
               "",
           }) +
           heading("Retries:") +
           lines({
               "  Detach is safe to repeat. If it fails partway, run it again to finish.",
               "  A view that is already detached reports `alreadyDetached`.",
               "",
           }) +
           env},
  };
}

TEST(RavoHelpTest, LongHelpEndsWithTheCommandsText) {
  for (const EpilogueCase& c : epilogue_cases()) {
    SCOPED_TRACE("ravo " + testing::joined(c.path));
    const std::string long_help = help_of(c.path, "--help");
    EXPECT_TRUE(ends_with(long_help, "\n\n" + c.text + "\n")) << long_help;
    const std::string short_help = help_of(c.path, "-h");
    EXPECT_EQ(short_help.find(c.text.substr(0, 12)), std::string::npos) << short_help;
    EXPECT_EQ(short_help.find("Environment Variables:"), std::string::npos) << short_help;
  }
}

TEST(RavoHelpTest, GroupsHaveNoLongHelpText) {
  for (const std::vector<std::string>& path : std::vector<std::vector<std::string>>{
           {"tables"}, {"columns"}, {"rows"}, {"views"}, {"views", "properties"}, {"views", "joins"}}) {
    SCOPED_TRACE(testing::joined(path));
    const std::string help = help_of(path, "--help");
    EXPECT_EQ(help.find(kEsc), std::string::npos) << help;
    EXPECT_EQ(help, help_of(path, "-h"));
  }
}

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
    EXPECT_EQ(testing::help_section(help_of(c.path, "-h"), "Commands"), c.names);
  }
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
  const std::string ravo = help_of({}, "-h");
  for (const char* about : {"Show Ravo workspace storage status", "Inspect Ravo tables and schemas",
                            "Manage Ravo columns", "Query Ravo rows", "Inspect Ravo views"}) {
    EXPECT_TRUE(has_line(ravo, about)) << about;
  }
}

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
    EXPECT_EQ(help_of(c.path, "-h").rfind(c.about + "\n\nUsage: brv ravo ", 0), 0u) << help_of(c.path, "-h");
    EXPECT_EQ(help_of(c.path, "--help").rfind(c.long_about + "\n\nUsage: brv ravo ", 0), 0u)
        << help_of(c.path, "--help");
  }
}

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
    for (const std::string& part : c.parts) EXPECT_NE(help.find(part), std::string::npos) << part << "\n" << help;
  }
  // Only `rows import` goes without the output switches.
  EXPECT_EQ(help_of({"rows", "import"}, "-h").find("--json"), std::string::npos);
}

}  // namespace
}  // namespace brv::commands::ravo
