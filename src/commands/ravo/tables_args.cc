/*
 * Declares the command line of `ravo tables`: argument bindings for each subcommand, their long
 * help texts, and one constant table of subcommand rows. tables_command_augment adds the rows to
 * the parent command, and tables_command_from_matches reads parsed matches back through the same
 * table, so building and parsing cannot drift apart. The help texts restate behaviour implemented
 * elsewhere, such as the page bound and declaration checks, and must change with it.
 */
#include "commands/ravo/tables_args.h"

#include "cli/epilogue.h"
#include "cli/subcommand_table.h"
#include "commands/shared/output_mode_args.h"
#include "commands/shared/value_adapters.h"

namespace brv::commands::ravo {

namespace {

using cli::Command;

// One string serves as both about and the opening of long_about.
constexpr const char* kEnsureModelViewAbout = "Make sure a table has a model view, and print its ID";

// The 1000-page figure is written as literal text and must match kTableListPageBound.
std::string list_after_help() {
  return cli::join_sections({
      cli::text_section("Pagination:",
                        {
                            "Every gateway page is drained into one result; gateway cursors are not",
                            "exposed and --json prints a single array. A listing that needs more than",
                            "1000 pages fails rather than returning partial data.",
                            "",
                            "Listing also refreshes the local cache that completes <TABLE_ID>",
                            "arguments, so run it once per workspace to get table ID completion.",
                        }),
      ravo_env_section(),
  });
}

// The note that only --plain and --json include select options matches the printers, where only
// the plain lines carry option rows.
std::string get_after_help() {
  return cli::join_sections({
      cli::text_section("Schema:",
                        {
                            R"(Tables and columns each carry three names: a stable "name" that)",
                            R"(declarations address, a mutable "title" for display, and the)",
                            R"("physicalName" used in storage. IDs, not names, are what the imperative)",
                            "commands and `brv ravo rows query` take.",
                            "",
                            "Human and --plain output show each relation column's related",
                            "collection scope. Only --plain and --json include select options.",
                        }),
      ravo_env_section(),
  });
}

// The plain output note matches print_table_optimization_context, which returns after the columns
// table in plain mode.
std::string optimizations_after_help() {
  return cli::join_sections({
      cli::text_section("Response:",
                        {
                            "compatibleIndexTypes lists physical index types supported for each",
                            "column. JSON includes all columns, indexes, resolved views, and column",
                            "usage. The API returns complete arrays or fails at the Ravo transport",
                            "limit; it does not return truncated results. Each index has an ordered",
                            "columns array. Every entry includes target; B-tree entries also include",
                            "sortDirection and nullsPosition.",
                        }),
      cli::text_section("Plain Output:",
                        {
                            "Plain output lists compatible index types only. Use --json for existing",
                            "indexes, resolved views, column usage, and table counts.",
                        }),
      ravo_env_section(),
  });
}

// The after-help of `plan` and `apply`: the declaration file's format.
std::string declaration_after_help() {
  // Shared by plan and apply. The example object is built from raw strings so its quotes need no
  // escaping. The rules about relation config and collection ID normalisation restate what
  // read_table_declaration and check_declared_column enforce.
  return cli::join_sections({
      cli::text_section(
          "Table Declaration Format:",
          {
              "--file is a JSON object declaring the table's desired end state:",
              "",
              "{",
              R"(  "table": {)",
              R"(    "name": "accounts",)",
              R"(    "title": "Accounts",)",
              R"(    "schema": {)",
              R"(      "columns": [)",
              R"(        { "name": "account_name", "title": "Account name", "type": "text",)",
              R"(          "mutability": "read_write" },)",
              R"(        { "name": "priority", "title": "Priority", "type": "select",)",
              R"(          "selectOptions": [ { "name": "high", "title": "High" },)",
              R"(                             { "name": "low", "title": "Low" } ] })",
              R"(      ],)",
              R"(      "uniqueConstraints": [ { "columns": ["account_name"] } ])",
              R"(    })",
              R"(  })",
              "}",
              "",
              R"(Every "name" is a stable identifier: the table name matches the same table)",
              "across applies. Table and column IDs never appear in declarations; related",
              R"(collection scopes use a collection ID. Every "title" is)",
              R"(mutable display text. "uniqueConstraints" lists column names and may be)",
              "omitted; a later declaration may add a constraint, but constraints cannot",
              R"(be removed. Column "mutability" is "read_only" by default and may be set)",
              R"(to "read_write". "selectOptions" is valid only for select and)",
              R"(multi-select columns; each option accepts an optional "color". Both)",
              R"(relation and array_relation columns must set "config" to)",
              R"({ "entity_type": "collection", "id": "<COLLECTION_ID>" })",
              "to restrict values to rows in that Brivel collection. Surrounding",
              "whitespace is trimmed from collection IDs. IDs must be non-nil UUIDs;",
              "dashed or dashless IDs are normalized to lowercase dashed form.",
              "Declarations are validated before authentication.",
          }),
      cli::text_section("Column Types:",
                        {
                            "text number checkbox date timestamp select multi_select person relation json",
                            "array_text array_number array_checkbox array_date array_timestamp array_person",
                            "array_relation",
                            "",
                            "Declarations use these snake_case names; the --type flag on",
                            "`ravo columns create` uses kebab-case (multi-select, array-text). Its",
                            "--mutability flag accepts read-only or read-write.",
                        }),
      cli::text_section("Workflow:",
                        {
                            "Run `plan` to preview changes, then `apply`. Apply creates a fresh plan",
                            "immediately before writing; the server rejects the write if the table",
                            "changes after that fresh plan.",
                        }),
      ravo_env_section(),
  });
}

// --file is required, so plan and apply fail at parsing when it is missing.
cli::Arg declaration_file_arg() {
  return shared::path_arg(cli::Arg::option("file").value_name("PATH").required().help(
      "JSON file containing a desired table declaration"));
}

}  // namespace

cli::Bindings<TablePlanArgs> TablePlanArgs::command_line() {
  return {
      cli::bind(&TablePlanArgs::file, declaration_file_arg()),
      cli::bind(&TablePlanArgs::output, shared::output_flags()),
  };
}

// Apply adds --yes, which run passes to confirm_destructive to skip the question on destructive
// plans.
cli::Bindings<TableApplyArgs> TableApplyArgs::command_line() {
  return {
      cli::bind(&TableApplyArgs::file, declaration_file_arg()),
      cli::bind(&TableApplyArgs::yes, cli::Arg::flag("yes").help("Skip confirmation for destructive changes")),
      cli::bind(&TableApplyArgs::output, shared::output_flags()),
  };
}

// ListTables binds output flags directly as its args, while get, optimizations and
// ensure-model-view bind TableArgs, which also carries the table ID.
cli::Bindings<ListTables> ListTables::command_line() { return {cli::bind(&ListTables::args, shared::output_flags())}; }
cli::Bindings<GetTable> GetTable::command_line() { return {cli::bind(&GetTable::args, TableArgs::command_line())}; }
cli::Bindings<TableOptimizations> TableOptimizations::command_line() {
  return {cli::bind(&TableOptimizations::args, TableArgs::command_line())};
}
cli::Bindings<EnsureModelView> EnsureModelView::command_line() {
  return {cli::bind(&EnsureModelView::args, TableArgs::command_line())};
}

namespace {

// Each row ties a subcommand name to its TablesCommand alternative and a function that finishes
// its Command; list also answers to the alias ls.
constexpr cli::SubcommandRow<TablesCommand> kTablesRows[] = {
    cli::leaf<TablesCommand, ListTables>("list",
                                         [](Command c) {
                                           return std::move(c)
                                               .after_long_help(list_after_help())
                                               .about("List all tables in the current workspace")
                                               .alias("ls");
                                         }),
    cli::leaf<TablesCommand, GetTable>(
        "get",
        [](Command c) { return std::move(c).after_long_help(get_after_help()).about("Get a table and its schema"); }),
    cli::leaf<TablesCommand, TableOptimizations>("optimizations",
                                                 [](Command c) {
                                                   return std::move(c)
                                                       .after_long_help(optimizations_after_help())
                                                       .about("Show columns, existing indexes, and view usage for a table");
                                                 }),
    cli::leaf<TablesCommand, TablePlanArgs>("plan",
                                            [](Command c) {
                                              return std::move(c)
                                                  .after_long_help(declaration_after_help())
                                                  .about("Preview creation or changes from a table declaration file");
                                            }),
    cli::leaf<TablesCommand, TableApplyArgs>("apply",
                                             [](Command c) {
                                               return std::move(c)
                                                   .after_long_help(declaration_after_help())
                                                   .about("Apply a reviewed table declaration");
                                             }),
    cli::leaf<TablesCommand, EnsureModelView>(
        "ensure-model-view",
        [](Command c) {
          // Only the environment section is given as after-help, and long_about appends the hint
          // about creating the target database.
          return std::move(c)
              .after_long_help(ravo_env_section())
              .about(kEnsureModelViewAbout)
              .long_about(std::string(kEnsureModelViewAbout) +
                          "\n\nA model view syncs the whole table into a Brivel database. Create that "
                          "database with `brv datasources create-from-ravo`. Safe to repeat.");
        }),
};
// The single table used both to add subcommands and to read them back.
constexpr cli::SubcommandTable<TablesCommand> kTablesTable{kTablesRows};

}  // namespace

// Takes the tables command by value and returns it with every row added as a subcommand.
cli::Command tables_command_augment(cli::Command tables) {
  return cli::add_subcommands(std::move(tables), kTablesTable);
}

// Resolves the matched subcommand through the same rows that built it.
cli::ParseResult<TablesCommand> tables_command_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kTablesTable);
}

}  // namespace brv::commands::ravo
