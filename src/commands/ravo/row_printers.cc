/*
 * Renders Ravo row query results in the three output modes. JSON serializes the response record as
 * it is. Plain mode writes tagged, tab-separated lines built here. Table mode prints a table of
 * column metadata first, then a rows table whose cells come from row_cell_text. A single fetched
 * row is wrapped in a one-row query response so it can reuse the query printer.
 */
#include "commands/ravo/row_printers.h"

#include <nlohmann/json.hpp>

#include "commands/ravo/ravo_table.h"
#include "json/value_writer.h"
#include "output/json_print.h"
#include "records/record_fwd.h"

namespace brv::commands::ravo {

using output::OutputMode;

// A missing cell (nullptr) and a JSON null both print as empty, so a table can't tell them apart.
// Strings print without quotes. Other values print as compact JSON, so 42 prints as 42 and [1,2]
// as [1,2].
std::string row_cell_text(const nlohmann::json* value) {
  if (value == nullptr || value->is_null()) return "";
  if (value->is_string()) return plain_cell(value->get_ref<const std::string&>());
  if (value->is_boolean()) return value->get<bool>() ? "true" : "false";
  return plain_cell(json::to_compact_text(*value));
}

namespace {

// Cells arrive in std::map key order, so the text is the same on every run. Each key is
// JSON-encoded, so quotes or backslashes in a column ID still give a valid object.
std::string cells_object(const std::map<std::string, nlohmann::json>& cells) {
  std::string text = "{";
  bool first = true;
  for (const auto& [key, value] : cells) {
    if (!first) text += ',';
    first = false;
    text += json::to_compact_text(nlohmann::json(key));
    text += ':';
    text += json::to_compact_text(value);
  }
  text += '}';
  return text;
}

// Each column line holds the ID, name, title, physical name and type. The row lines follow in
// response order.
std::string plain_rows(const records::QueryResponse& result) {
  std::string text;
  for (const records::QueryColumn& column : result.columns) {
    text += "column\t" + plain_cell(column.id) + "\t" + plain_cell(column.name) + "\t" + plain_cell(column.title) +
            "\t" + plain_cell(column.physical_name) + "\t" + std::string(records::to_text(column.type)) + "\n";
  }
  for (const records::QueryRow& row : result.rows) {
    // plain_cell is applied to the whole object text so that each row stays a single tab-separated
    // line.
    text += "row\t" + plain_cell(row.id) + "\t" + plain_cell(cells_object(row.cells)) + "\n";
  }
  return text;
}

}  // namespace

Status print_query_rows(output::StdoutLock& out, const records::QueryResponse& result, OutputMode mode) {
  // JSON and Plain return at once. Everything after this line is table output only.
  if (mode == OutputMode::Json) return output::write_json_record(out, result, "Failed to serialize Ravo rows");
  if (mode == OutputMode::Plain) return write_text(out, plain_rows(result));
  std::vector<Cells> columns;
  for (const records::QueryColumn& column : result.columns) {
    columns.push_back({column.id, column.name, column.title, column.physical_name,
                       std::string(records::to_text(column.type))});
  }
  // Table mode always prints the column table, even when the query returned no rows.
  BRV_TRY_STATUS(print_ravo_table(out, {"COLUMN ID", "NAME", "TITLE", "PHYSICAL", "TYPE"}, columns, mode));
  // With no rows, both the blank separator line and the rows table are skipped.
  if (result.rows.empty()) return {};
  BRV_TRY_STATUS(write_text(out, "\n"));
  std::vector<std::string> headers{"ID"};
  // The rows table is headed "ID", then the column titles in response order. The cells below
  // follow the same order.
  for (const records::QueryColumn& column : result.columns) headers.push_back(column.title);
  std::vector<Cells> rows;
  rows.reserve(result.rows.size());
  for (const records::QueryRow& row : result.rows) {
    Cells cells{row.id};
    for (const records::QueryColumn& column : result.columns) {
      // Cells are looked up by column ID. A column that a row lacks gives an empty cell, not an
      // error.
      auto found = row.cells.find(column.id);
      cells.push_back(row_cell_text(found == row.cells.end() ? nullptr : &found->second));
    }
    rows.push_back(std::move(cells));
  }
  return print_ravo_table(out, headers, rows, mode);
}

Status print_query_row(output::StdoutLock& out, const records::RowGetOutput& row, OutputMode mode) {
  if (mode == OutputMode::Json) return output::write_json_record(out, row, "Failed to serialize Ravo row");
  // Only JSON mode keeps the RowGetOutput shape. Every other mode copies the columns and the one
  // row into a query response and prints that.
  records::QueryResponse result;
  result.columns = row.columns;
  result.rows.push_back(row.row);
  return print_query_rows(out, result, mode);
}

}  // namespace brv::commands::ravo
