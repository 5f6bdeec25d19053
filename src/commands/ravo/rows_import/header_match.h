#pragma once

// Matching the CSV header record to the destination table's columns.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/ravo/rows_import/mapping.h"
#include "error/result.h"
#include "records/ravo/table_schema.h"

namespace brv::commands::ravo::rows_import {

// One destination column that the CSV feeds.
struct MappedColumn {
  std::optional<std::string> format;             // from a detailed mapping entry
  const records::SchemaColumn* column = nullptr;  // borrowed from the schema for the whole import
  std::size_t header_index = 0;                   // the feeding field's position in every record
  bool is_key = false;                            // part of the table's unique constraint
};

// The text a header and a column name or title are compared by when they
// do not match exactly: only letters and digits (Unicode alphabetic and
// numeric characters), each in its full lower-case form. "First Name",
// "first_name" and "FIRST-NAME" all give "firstname".
std::string normalize_header_name(std::string_view text);

// The columns the header record feeds. Only active columns take part, and
// the table must have exactly one active unique constraint, every column of
// which must be fed. A column with a mapping entry is fed by the header of
// exactly that text; any other by the one header equal to its name or title,
// else by the one header equal to either after normalisation, else by none.
// A header feeds at most one column; headers feeding none fail the import
// unless `ignore_unmapped`.
Result<std::vector<MappedColumn>> map_csv_headers(const records::TableSchemaResponse& schema,
                                                  const std::vector<std::string>& headers,
                                                  const ImportMapping& mapping, bool ignore_unmapped);

}  // namespace brv::commands::ravo::rows_import
