/*
 * Turns one CSV record into an upsert by converting each mapped cell in column order, putting key
 * columns into `key` and the rest into `values`. insert_or_assign lets a later column of the same
 * name in the same map replace an earlier one, which is what RowCheck's `written` flag mirrors.
 * Errors name the CSV row through csv_row_number, counting the header as row 1.
 */
#include "commands/ravo/rows_import/row_operation.h"

#include <fmt/format.h>

#include "commands/ravo/rows_import/cell_values.h"

namespace brv::commands::ravo::rows_import {

CliError cell_refused_error(std::size_t index, const std::string& column, const std::string& message) {
  return CliError::message(fmt::format("CSV row {}, column {}: {}", csv_row_number(index), column, message));
}

CliError empty_key_error(std::size_t index, const std::string& column) {
  return error::api_error(
      fmt::format("CSV row {} has an empty unique-key value for {}.", csv_row_number(index), column));
}

Result<RowOperation> build_row_operation(const csv::CsvRecord& record, const std::vector<MappedColumn>& columns,
                                         std::size_t index) {
  RowOperation operation;
  operation.type = "upsert";
  for (const MappedColumn& mapped : columns) {
    const std::string& name = mapped.column->name;
    CellResult cell = convert_cell(record[mapped.header_index], *mapped.column, mapped.format);
    // The first refused cell stops the record; later cells are not converted.
    if (!cell.ok()) return cell_refused_error(index, name, cell.error().message);
    nlohmann::json value = std::move(cell).value();
    if (!mapped.is_key) {
      operation.values.insert_or_assign(name, std::move(value));
      continue;
    }
    // Only null or an empty string counts as empty; 0, false or an empty array is accepted as a
    // key value.
    if (value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty())) {
      return empty_key_error(index, name);
    }
    operation.key.insert_or_assign(name, std::move(value));
  }
  return operation;
}

}  // namespace brv::commands::ravo::rows_import
