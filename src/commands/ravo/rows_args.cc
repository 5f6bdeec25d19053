/*
 * Defines the command-line bindings of `rows get`, `rows query` and `rows import`, their long-help
 * texts, and the table of the three leaves. Each command_line binds struct fields to positionals,
 * options and flags. Their conflict rules are what the run code relies on: a query names exactly
 * one of a table and a view, draws on one query source, and takes either a cursor or an offset.
 * The same subcommand table adds the leaves under the `rows` node and reads the matched leaf back
 * into a RowsCommand.
 */
#include "commands/ravo/rows_args.h"

#include "cli/epilogue.h"
#include "cli/subcommand_table.h"
#include "cli/value.h"
#include "commands/shared/output_mode_args.h"
#include "commands/shared/ravo_completion.h"
#include "commands/shared/value_adapters.h"

namespace brv::commands::ravo {

namespace {

using cli::Arg;
using cli::Command;

// Upper end of --limit. The lower end is 1, so --limit 0 is refused while parsing. The run code
// pages a limit in requests of at most 100 rows, so a limit of 10000 takes up to 100 requests.
constexpr std::int64_t kMaxQueryLimit = 10000;

// Long help of `rows query`. It shows the query object with filter and sorts keyed by column ID,
// lists the filter operators, describes what a response row holds, and gives the pagination rules.
// Those rules match the checks in build_row_query_request: a cursor is refused with sorts, an
// offset needs sorts unless a view is queried, and --all stops at 100000 rows.
std::string query_after_help() {
  return cli::join_sections({
      cli::text_section(
          "Query JSON:",
          {
              R"(--query and --query-file take a JSON object with optional "filter" and)",
              R"("sorts" keys. Columns are addressed by column ID from `brv ravo tables get`:)",
              "",
              "{",
              R"(  "filter": { "columnId": "<COLUMN_ID>", "operator": "select_equals",)",
              R"(              "value": ["Open"] },)",
              R"(  "sorts":  [ { "columnId": "<COLUMN_ID>", "direction": "asc" } ])",
              "}",
              "",
              R"(--filter-file contains just the "filter" value; --sort-file contains just)",
              R"(the "sorts" array. The server validates queries; rejected queries report)",
              "per-field diagnostics.",
          }),
      cli::text_section("Filter Operators:",
                        {
                            "text_equals text_not_equals text_contains text_not_contains",
                            "number_equals number_not_equals number_greater_than",
                            "number_greater_than_or_equal_to number_less_than",
                            "number_less_than_or_equal_to checkbox_equals checkbox_not_equals",
                            "date_equals date_before date_after date_on_or_before date_on_or_after",
                            "select_equals select_not_equals multi_select_contains",
                            "multi_select_not_contains person_contains person_does_not_contain",
                            "array_contains array_not_contains",
                            "is_empty is_not_empty",
                            "",
                            "select and multi_select operators take an array of option names. Person",
                            R"(operators take [{ "type": "exact", "value": "<USER_UUID>" }])",
                            R"(and also accept the unique relative operand { "type": "relative",)",
                            R"("value": "me" }.)",
                            "Relation and array-relation columns support only is_empty",
                            "and is_not_empty, and cannot be sorted.",
                            "is_empty and is_not_empty take no value. Combine conditions with",
                            R"({ "operator": "and", "children": [ <filter>, <filter> ] }.)",
                        }),
      cli::text_section("Response:",
                        {
                            R"(Each row carries a stable "id" and a "cells" object keyed by column ID.)",
                            "The response's column metadata maps every column ID to its stable name,",
                            "display title, and physical name. --columns narrows the projection to the",
                            "column IDs passed.",
                        }),
      cli::text_section("Pagination:",
                        {
                            "Unsorted table queries continue with --cursor; sorted queries and joined views",
                            "may continue with --offset. A cursor cannot be combined with sorts.",
                            "--all fetches up to 100000 rows and errors beyond that.",
                        }),
      ravo_env_section(),
  });
}

// The import's date formats are parsed with the C++ chrono format dialect.
std::string import_after_help() {
  // Sections in order: automatic and explicit column mapping with the unique-key rule, the shape
  // of the --mapping file, date formats, the value format of each column type, and last the shared
  // environment section. This is help text only; nothing here parses or checks the values it
  // describes.
  return cli::join_sections({
      cli::text_section("Column Mapping:",
                        {
                            "CSV headers that match a destination column's stable name or display title",
                            "(ignoring case and punctuation) map automatically; use --map or --mapping",
                            "only for headers that don't. Destination columns are addressed by stable",
                            "name (see `brv ravo tables get`). Every column in the table's unique",
                            "constraint must be mapped and non-empty; rows are upserted by that key.",
                            "Unmapped CSV headers are an error unless --ignore-unmapped is set.",
                        }),
      cli::text_section("Mapping File Format:",
                        {
                            "--mapping is a JSON object keyed by destination column name. Each value is",
                            R"(the CSV header text, or an object with "source" and an optional "format":)",
                            "",
                            "{",
                            R"(  "customer_id": "Customer ID",)",
                            R"(  "signup_date": { "source": "Signup Date", "format": "%m/%d/%Y" })",
                            "}",
                            "",
                            "A destination may be mapped only once across --mapping and --map.",
                            "--date-format sets the format for a destination that is already mapped.",
                        }),
      cli::text_section("Date Formats:",
                        {
                            "Formats are chrono strftime strings (e.g. %m/%d/%Y) and apply only to date",
                            "and timestamp columns, including array variants. Without a format, dates",
                            "must be YYYY-MM-DD and timestamps RFC 3339 (e.g. 2026-08-13T17:00:00Z).",
                        }),
      cli::text_section("CSV Value Formats:",
                        {
                            "text          any text",
                            "number        JSON number (42, 3.14)",
                            "checkbox      true or false",
                            "date          YYYY-MM-DD, or the column's date format",
                            "timestamp     RFC 3339, or the column's date format",
                            "select        an option's stable name",
                            R"(multi_select  JSON array of option stable names (["high","low"]))",
                            "person        canonical non-nil user UUID",
                            "relation  lowercase hyphenated non-nil Brivel block UUID",
                            "json          any JSON value",
                            "array_person  JSON array of canonical non-nil user UUIDs",
                            "array_relation  JSON array of unique relation UUIDs",
                            R"(array_*       JSON array of the element type ([1,2], ["a","b"]))",
                            "",
                            "Empty cells store null (empty string for text and select) and are rejected",
                            "for checkbox, multi_select, and array columns.",
                        }),
      ravo_env_section(),
  });
}

}  // namespace

// Both positionals are required. --view-id is optional; when set, the run checks that the view
// belongs to table_id and reads the row through the view.
cli::Bindings<GetRowArgs> GetRowArgs::command_line() {
  return {
      cli::bind(&GetRowArgs::table_id, Arg::positional("table_id").required().help("Table ID")),
      cli::bind(&GetRowArgs::row_id, Arg::positional("row_id").required().help("Stable row ID returned by rows query")),
      cli::bind(&GetRowArgs::view_id, Arg::option("view_id").help("Apply a view's projection and computed columns")),
      cli::bind(&GetRowArgs::output, shared::output_flags()),
  };
}

// table_id is required unless --view-id is given and conflicts with it, so exactly one is set.
// --query and --query-file each conflict with every other query source, while --filter-file and
// --sort-file may be given together and are merged into one query object. --cursor and --offset
// exclude each other, as do --limit and --all. --columns may repeat. --offset is parsed as an
// unsigned 64-bit number, and --limit must lie between 1 and kMaxQueryLimit.
cli::Bindings<QueryArgs> QueryArgs::command_line() {
  return {
      cli::bind(&QueryArgs::table_id, Arg::positional("table_id")
                                          .required_unless_present("view_id")
                                          .conflicts_with("view_id")
                                          .help("Table ID; omit when using --view-id")),
      cli::bind(&QueryArgs::view_id, Arg::option("view_id").conflicts_with("table_id").help("View ID")),
      cli::bind(&QueryArgs::query, Arg::option("query")
                                       .value_name("JSON")
                                       .conflicts_with("query_file")
                                       .conflicts_with("filter_file")
                                       .conflicts_with("sort_file")
                                       .help("Structured query JSON containing filters and sorts")),
      cli::bind(&QueryArgs::query_file, shared::path_arg(Arg::option("query_file")
                                                             .value_name("PATH")
                                                             .conflicts_with("query")
                                                             .conflicts_with("filter_file")
                                                             .conflicts_with("sort_file")
                                                             .help("Path to a complete structured query JSON file"))),
      cli::bind(&QueryArgs::filter_file, shared::path_arg(Arg::option("filter_file")
                                                              .value_name("PATH")
                                                              .conflicts_with("query")
                                                              .conflicts_with("query_file")
                                                              .help("Path to a filter JSON file"))),
      cli::bind(&QueryArgs::sort_file, shared::path_arg(Arg::option("sort_file")
                                                            .value_name("PATH")
                                                            .conflicts_with("query")
                                                            .conflicts_with("query_file")
                                                            .help("Path to a sorts JSON file"))),
      cli::bind(&QueryArgs::columns, Arg::option("columns")
                                         .value_name("COLUMN_ID")
                                         .multiple()
                                         .help("Column ID to return; repeat for multiple columns")),
      cli::bind(&QueryArgs::cursor, Arg::option("cursor").conflicts_with("offset").help("Cursor for an unsorted query")),
      cli::bind(&QueryArgs::offset, Arg::option("offset")
                                        .value_parser(shared::as_value_parser(&parse_u64))
                                        .conflicts_with("cursor")
                                        .help("Offset returned by a sorted query or joined view")),
      cli::bind(&QueryArgs::limit, Arg::option("limit")
                                       .value_parser(cli::ranged<std::uint64_t>(1, kMaxQueryLimit))
                                       .conflicts_with("all")
                                       .help("Maximum number of rows to return (default 100, maximum 10000)")),
      cli::bind(&QueryArgs::all,
                Arg::flag("all").conflicts_with("limit").help("Return every row, up to the 100000-row safety bound")),
      cli::bind(&QueryArgs::output, shared::output_flags()),
  };
}

// The table ID positional completes from Ravo table IDs, and both the CSV file and the --mapping
// file go through path_arg. The fields mappings and date_formats are exposed under the long names
// --map and --date-format. Both repeat, and each takes DESTINATION=HEADER or DESTINATION=FORMAT
// text that is not split here. --ignore-unmapped and --dry-run are plain flags, and --input-format
// is an enumerated option.
cli::Bindings<ImportRowsArgs> ImportRowsArgs::command_line() {
  using Args = ImportRowsArgs;
  return {
      cli::bind(&Args::table_id, Arg::positional("table_id")
                                     .required()
                                     .completer(&shared::complete_ravo_table_ids)
                                     .help("Existing destination table ID")),
      cli::bind(&Args::file, shared::path_arg(Arg::positional("file").required().help(
                                 "CSV file to import"))),
      cli::bind(&Args::mapping, shared::path_arg(Arg::option("mapping")
                                                     .value_name("PATH")
                                                     .help("JSON file mapping destination column names to CSV headers"))),
      cli::bind(&Args::mappings, Arg::option("mappings")
                                     .long_name("map")
                                     .value_name("DESTINATION=HEADER")
                                     .multiple()
                                     .help("Map a CSV header to a destination column; repeat as needed")),
      cli::bind(&Args::date_formats,
                Arg::option("date_formats")
                    .long_name("date-format")
                    .value_name("DESTINATION=FORMAT")
                    .multiple()
                    .help("Set a strftime date or timestamp format for a destination column; repeat as needed")),
      cli::bind(&Args::ignore_unmapped, Arg::flag("ignore_unmapped").help("Ignore CSV columns that cannot be mapped")),
      cli::bind(&Args::dry_run, Arg::flag("dry_run").help("Validate the complete file without writing rows")),
      cli::bind(&Args::input_format,
                shared::enum_arg<shared::InputFormatArg>(Arg::option("input_format").help("Input format (currently csv)"))),
  };
}

namespace {

// One leaf per command, each bound to its own argument record, so the RowsCommand alternative is
// the record of the matched leaf. `get` takes only the environment section as long help; query and
// import use their own texts, each ending with that section.
constexpr cli::SubcommandRow<RowsCommand> kRowsCommands[] = {
    cli::leaf<RowsCommand, GetRowArgs>("get",
                                       [](Command c) {
                                         // The environment section is shared with the other
                                         // leaves, so `get` adds no help text of its own.
                                         return std::move(c)
                                             .after_long_help(ravo_env_section())
                                             .about("Get one row by its stable ID");
                                       }),
    cli::leaf<RowsCommand, QueryArgs>("query",
                                      [](Command c) {
                                        return std::move(c)
                                            .after_long_help(query_after_help())
                                            .about("Query a table or view using column IDs");
                                      }),
    cli::leaf<RowsCommand, ImportRowsArgs>("import",
                                           [](Command c) {
                                             return std::move(c)
                                                 .after_long_help(import_after_help())
                                                 .about("Import CSV rows into an existing table, upserting by its "
                                                        "unique key");
                                           }),
};
// Compile-time table over kRowsCommands. Both functions below use it, so a leaf added to
// kRowsCommands is both built and read.
constexpr cli::SubcommandTable<RowsCommand> kRowsCommandTable{kRowsCommands};

}  // namespace

// Adds the get, query and import leaves to the `rows` node that the caller passes in.
cli::Command rows_command_augment(cli::Command rows) {
  return cli::add_subcommands(std::move(rows), kRowsCommandTable);
}

// Reads the matched leaf's arguments into its record inside RowsCommand.
cli::ParseResult<RowsCommand> rows_command_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kRowsCommandTable);
}

}  // namespace brv::commands::ravo
