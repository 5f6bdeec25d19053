#include "commands/ravo/rows_import/validate.h"

#include <functional>

#include <fmt/format.h>

#include "commands/ravo/rows_import/batch_size.h"
#include "commands/ravo/rows_import/key_hashes.h"
#include "commands/ravo/rows_import/row_check.h"
#include "commands/ravo/rows_import/row_operation.h"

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

namespace {

// Whether a data record before the one at `index` has the unique key whose
// canonical text is `key`: the second look that tells a duplicate from two
// keys that share a hash. The records before `index` were read and
// checked once already.
Result<bool> earlier_record_has_key(const std::function<csv::CsvReader()>& open_reader, RowCheck rows,
                                    std::uint64_t index, std::string_view key) {
  csv::CsvReader reader = open_reader();
  csv::CsvRecord record;
  if (reader.next(record) != csv::CsvNext::Record) return false;  // the header record
  for (std::uint64_t i = 0; i < index; ++i) {
    if (reader.next(record) != csv::CsvNext::Record) return false;
    BRV_TRY_STATUS(rows.check(record, i));
    if (rows.key_text() == key) return true;
  }
  return false;
}

}  // namespace

Result<std::uint64_t> validate_import_rows(const std::string& table_id,
                                           const std::function<csv::CsvReader()>& open_reader,
                                           const std::vector<MappedColumn>& columns) {
  BRV_TRY(BatchSize size, BatchSize::for_table(table_id));
  BRV_TRY(RowCheck rows, RowCheck::for_columns(columns));
  csv::CsvReader reader = open_reader();
  csv::CsvRecord record;
  if (reader.next(record) == csv::CsvNext::Error) {  // the header record, row 1
    return CliError::csv("Failed to parse CSV row 1", reader.error().to_source());
  }

  SeenKeyHashes seen_keys;
  std::uint64_t count = 0;
  for (;;) {
    const csv::CsvNext next = reader.next(record);
    if (next == csv::CsvNext::End) break;
    if (next == csv::CsvNext::Error) return unreadable_row_error(count, reader);
    BRV_TRY(std::size_t bytes, rows.check(record, count));
    if (size.with(bytes) > kMaxBatchBodyBytes) return row_too_large_error(count);
    if (!seen_keys.insert(hash_key_text(rows.key_text()))) {
      BRV_TRY(bool duplicate, earlier_record_has_key(open_reader, rows, count, rows.key_text()));
      if (duplicate) {
        return error::api_error(fmt::format("CSV row {} duplicates an earlier unique key.", csv_row_number(count)));
      }
    }
    ++count;
  }
  if (count == 0) return error::api_error("CSV contains no data rows.");
  return count;
}

}  // namespace brv::commands::ravo::rows_import
