#pragma once

// What one CSV data record becomes: an upsert of the row whose unique key
// is `key`, writing `values`.

#include <cstddef>
#include <string>
#include <vector>

#include "csv/csv_reader.h"
#include "commands/ravo/rows_import/header_match.h"
#include "error/result.h"
#include "records/ravo/requests.h"

namespace brv::commands::ravo::rows_import {

// One data record becomes one upsert (records/ravo/requests.h): `key` holds
// the unique-key columns, `values` every other mapped column.
using records::RowOperation;

// The row number a message shows for the data record at `index` (0-based
// among the data records): the header record is row 1.
inline std::size_t csv_row_number(std::size_t index) { return index + 2; }

// Converts the cells of `record` under `columns`. A refused cell fails with
// "CSV row <row>, column <column>: <message>" (message only); an empty or
// null key value with the API error "CSV row <row> has an empty unique-key
// value for <column>.".
// The error of a cell that `column` refuses: "CSV row <row>, column
// <column>: <message>".
CliError cell_refused_error(std::size_t index, const std::string& column, const std::string& message);
// The API error "CSV row <row> has an empty unique-key value for <column>.".
CliError empty_key_error(std::size_t index, const std::string& column);

Result<RowOperation> build_row_operation(const csv::CsvRecord& record, const std::vector<MappedColumn>& columns,
                                         std::size_t index);

}  // namespace brv::commands::ravo::rows_import
