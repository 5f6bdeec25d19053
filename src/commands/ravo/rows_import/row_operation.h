#pragma once

// What one CSV data record becomes: an upsert of the row whose unique key
// is `key`, writing `values`.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/ravo/rows_import/csv_reader.h"
#include "commands/ravo/rows_import/header_match.h"
#include "error/result.h"

namespace brv::commands::ravo::rows_import {

// One row operation of applyRows. Both maps hold their members in ascending
// byte order of the column names, whatever order they were filled in, and
// are written also when empty.
struct RowOperation {
  std::string type = "upsert";
  std::map<std::string, nlohmann::json> key;     // the unique-key columns
  std::map<std::string, nlohmann::json> values;  // every other mapped column

  bool operator==(const RowOperation&) const = default;
};

// The row number a message shows for the data record at `index` (0-based
// among the data records): the header record is row 1.
inline std::size_t csv_row_number(std::size_t index) { return index + 2; }

// Converts the cells of `record` under `columns`. A refused cell fails with
// "CSV row <row>, column <column>: <message>" (message only); an empty or
// null key value with the API error "CSV row <row> has an empty unique-key
// value for <column>.".
Result<RowOperation> build_row_operation(const CsvRecord& record, const std::vector<MappedColumn>& columns,
                                         std::size_t index);

}  // namespace brv::commands::ravo::rows_import
