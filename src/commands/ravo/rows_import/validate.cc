#include "commands/ravo/rows_import/validate.h"

#include <unordered_set>

#include <fmt/format.h>

#include "commands/ravo/rows_import/batch_size.h"
#include "commands/ravo/rows_import/row_operation.h"
#include "commands/ravo/rows_import/unique_key.h"

namespace brv::commands::ravo::rows_import {

CliError row_too_large_error(std::uint64_t index) {
  return error::api_error(
      fmt::format("CSV row {} is too large for the 5 MiB Ravo request limit.", csv_row_number(index)));
}

CliError unreadable_row_error(std::uint64_t index, const csv::CsvReader& reader) {
  // A record past the reader's cap could never fit a request either.
  if (reader.error().kind() == csv::CsvError::Kind::TooLarge) return row_too_large_error(index);
  return CliError::csv(fmt::format("Failed to parse CSV row {}", csv_row_number(index)), reader.error().to_source());
}

Result<std::uint64_t> validate_import_rows(const std::string& table_id, csv::CsvReader reader,
                                           const std::vector<MappedColumn>& columns) {
  BRV_TRY(BatchSize size, BatchSize::for_table(table_id));
  csv::CsvRecord record;
  if (reader.next(record) == csv::CsvNext::Error) {  // the header record, row 1
    return CliError::csv("Failed to parse CSV row 1", reader.error().to_source());
  }

  std::unordered_set<std::string> seen_keys;
  std::uint64_t count = 0;
  for (;;) {
    const csv::CsvNext next = reader.next(record);
    if (next == csv::CsvNext::End) break;
    if (next == csv::CsvNext::Error) return unreadable_row_error(count, reader);
    BRV_TRY(RowOperation operation, build_row_operation(record, columns, count));
    BRV_TRY(std::size_t bytes, operation_bytes(operation));
    if (size.with(bytes) > kMaxBatchBodyBytes) return row_too_large_error(count);
    if (!seen_keys.insert(unique_key_text(operation.key)).second) {
      return error::api_error(fmt::format("CSV row {} duplicates an earlier unique key.", csv_row_number(count)));
    }
    ++count;
  }
  if (count == 0) return error::api_error("CSV contains no data rows.");
  return count;
}

}  // namespace brv::commands::ravo::rows_import
