#include "commands/ravo/rows_args.h"

#include "cli/epilogue.h"
#include "cli/subcommand_table.h"
#include "cli/value.h"
#include "commands/shared/ravo_completion.h"
#include "commands/shared/value_adapters.h"

namespace brv::commands::ravo {

namespace {

using cli::Arg;
using cli::Command;

constexpr std::int64_t kMaxQueryLimit = 10000;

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

cli::Command get_row_args_augment(cli::Command command) {
  return output_args_augment(
             std::move(command)
                 .arg(Arg::positional("table_id").required().help("Table ID"))
                 .arg(Arg::positional("row_id").required().help("Stable row ID returned by rows query"))
                 .arg(Arg::option("view_id").help("Apply a view's projection and computed columns")))
      .after_long_help(ravo_env_section());
}

cli::ParseResult<GetRowArgs> get_row_args_from_matches(const cli::Matches& matches) {
  GetRowArgs args;
  BRV_TRY(args.table_id, read_text(matches, "table_id"));
  BRV_TRY(args.row_id, read_text(matches, "row_id"));
  args.view_id = matches.get_string("view_id");
  BRV_TRY(args.output, output_args_from_matches(matches));
  return args;
}

cli::Command query_args_augment(cli::Command command) {
  return output_args_augment(
             std::move(command)
                 .arg(Arg::positional("table_id")
                          .required_unless_present("view_id")
                          .conflicts_with("view_id")
                          .help("Table ID; omit when using --view-id"))
                 .arg(Arg::option("view_id").conflicts_with("table_id").help("View ID"))
                 .arg(Arg::option("query")
                          .value_name("JSON")
                          .conflicts_with("query_file")
                          .conflicts_with("filter_file")
                          .conflicts_with("sort_file")
                          .help("Structured query JSON containing filters and sorts"))
                 .arg(shared::path_arg(Arg::option("query_file")
                                           .value_name("PATH")
                                           .conflicts_with("query")
                                           .conflicts_with("filter_file")
                                           .conflicts_with("sort_file")
                                           .help("Path to a complete structured query JSON file")))
                 .arg(shared::path_arg(Arg::option("filter_file")
                                           .value_name("PATH")
                                           .conflicts_with("query")
                                           .conflicts_with("query_file")
                                           .help("Path to a filter JSON file")))
                 .arg(shared::path_arg(Arg::option("sort_file")
                                           .value_name("PATH")
                                           .conflicts_with("query")
                                           .conflicts_with("query_file")
                                           .help("Path to a sorts JSON file")))
                 .arg(Arg::option("columns")
                          .value_name("COLUMN_ID")
                          .multiple()
                          .help("Column ID to return; repeat for multiple columns"))
                 .arg(Arg::option("cursor").conflicts_with("offset").help("Cursor for an unsorted query"))
                 .arg(Arg::option("offset")
                          .value_parser(shared::as_value_parser(&parse_u64))
                          .conflicts_with("cursor")
                          .help("Offset returned by a sorted query or joined view"))
                 .arg(Arg::option("limit")
                          .value_parser(cli::ranged<std::uint64_t>(1, kMaxQueryLimit))
                          .conflicts_with("all")
                          .help("Maximum number of rows to return (default 100, maximum 10000)"))
                 .arg(Arg::flag("all")
                          .conflicts_with("limit")
                          .help("Return every row, up to the 100000-row safety bound")))
      .after_long_help(query_after_help());
}

cli::ParseResult<QueryArgs> query_args_from_matches(const cli::Matches& matches) {
  QueryArgs args;
  args.table_id = matches.get_string("table_id");
  args.view_id = matches.get_string("view_id");
  args.query = matches.get_string("query");
  args.query_file = shared::get_path(matches, "query_file");
  args.filter_file = shared::get_path(matches, "filter_file");
  args.sort_file = shared::get_path(matches, "sort_file");
  args.columns = matches.get_many<std::string>("columns");
  args.cursor = matches.get_string("cursor");
  if (const auto* offset = matches.get_one<std::uint64_t>("offset")) args.offset = *offset;
  if (const auto* limit = matches.get_one<std::uint64_t>("limit")) args.limit = *limit;
  args.all = matches.flag("all");
  BRV_TRY(args.output, output_args_from_matches(matches));
  return args;
}

cli::Command import_rows_args_augment(cli::Command command) {
  return std::move(command)
      .arg(Arg::positional("table_id")
               .required()
               .completer(&shared::complete_ravo_table_ids)
               .help("Existing destination table ID"))
      .arg(shared::path_arg(
          Arg::positional("file").required().completer(&shared::complete_file_paths).help("CSV file to import")))
      .arg(shared::path_arg(Arg::option("mapping")
                                .value_name("PATH")
                                .completer(&shared::complete_file_paths)
                                .help("JSON file mapping destination column names to CSV headers")))
      .arg(Arg::option("mappings")
               .long_name("map")
               .value_name("DESTINATION=HEADER")
               .multiple()
               .help("Map a CSV header to a destination column; repeat as needed"))
      .arg(Arg::option("date_formats")
               .long_name("date-format")
               .value_name("DESTINATION=FORMAT")
               .multiple()
               .help("Set a strftime date or timestamp format for a destination column; repeat as needed"))
      .arg(Arg::flag("ignore_unmapped").help("Ignore CSV columns that cannot be mapped"))
      .arg(Arg::flag("dry_run").help("Validate the complete file without writing rows"))
      .arg(shared::enum_arg<shared::InputFormatArg>(
          Arg::option("input_format").help("Input format (currently csv)")))
      .after_long_help(import_after_help());
}

cli::ParseResult<ImportRowsArgs> import_rows_args_from_matches(const cli::Matches& matches) {
  ImportRowsArgs args;
  BRV_TRY(args.table_id, read_text(matches, "table_id"));
  BRV_TRY(args.file, read_path(matches, "file"));
  args.mapping = shared::get_path(matches, "mapping");
  args.mappings = matches.get_many<std::string>("mappings");
  args.date_formats = matches.get_many<std::string>("date_formats");
  args.ignore_unmapped = matches.flag("ignore_unmapped");
  args.dry_run = matches.flag("dry_run");
  if (const auto* format = matches.get_one<shared::InputFormatArg>("input_format")) args.input_format = *format;
  return args;
}

namespace {

constexpr cli::SubcommandRow<RowsCommand> kRowsCommands[] = {
    {"get", [](Command c) { return get_row_args_augment(std::move(c)).about("Get one row by its stable ID"); },
     cli::read_as<RowsCommand, &get_row_args_from_matches>},
    {"query",
     [](Command c) { return query_args_augment(std::move(c)).about("Query a table or view using column IDs"); },
     cli::read_as<RowsCommand, &query_args_from_matches>},
    {"import",
     [](Command c) {
       return import_rows_args_augment(std::move(c))
           .about("Import CSV rows into an existing table, upserting by its unique key");
     },
     cli::read_as<RowsCommand, &import_rows_args_from_matches>},
};
constexpr cli::SubcommandTable<RowsCommand> kRowsCommandTable{kRowsCommands};

}  // namespace

cli::Command rows_command_augment(cli::Command rows) {
  return cli::add_subcommands(std::move(rows), kRowsCommandTable);
}

cli::ParseResult<RowsCommand> rows_command_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kRowsCommandTable);
}

}  // namespace brv::commands::ravo
