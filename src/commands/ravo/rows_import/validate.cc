#include "commands/ravo/rows_import/validate.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

constexpr std::uint64_t kEstimateEvery = 4096;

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

// The unique keys of the records checked so far. Each record's key goes in
// one record late: its place in the set is fetched while the next record is
// read and checked, which hides the memory's latency. The key held goes in
// before anything about the next record is reported, so errors keep the
// file's order.
class SeenKeys {
public:
  explicit SeenKeys(const std::function<csv::CsvReader()>& open_reader) : open_reader_(open_reader) {}

  // How many keys are likely to come in all.
  void expect(std::uint64_t count) { hashes_.expect(static_cast<std::size_t>(count)); }

  // Holds the key of the record at `index`, which `rows` checked last: its
  // canonical text is taken from `rows`.
  void hold(RowCheck& rows, std::uint64_t index) {
    rows.swap_key_text(held_text_);
    held_ = hash_key_text(held_text_);
    held_index_ = index;
    hashes_.prefetch(*held_);
  }

  // Puts the key held (if any) into the set; "CSV row <row> duplicates an
  // earlier unique key." when an earlier record has it. `rows` checks the
  // records read again to confirm it.
  Status settle(const RowCheck& rows) {
    if (!held_) return {};
    const KeyHash hash = *held_;
    held_.reset();
    if (hashes_.insert(hash)) return {};
    BRV_TRY(bool duplicate, earlier_record_has_key(open_reader_, rows.fresh(), held_index_, held_text_));
    if (!duplicate) return {};
    return error::api_error(fmt::format("CSV row {} duplicates an earlier unique key.", csv_row_number(held_index_)));
  }

private:
  const std::function<csv::CsvReader()>& open_reader_;
  SeenKeyHashes hashes_;
  std::optional<KeyHash> held_;
  std::string held_text_;
  std::uint64_t held_index_ = 0;
};

}  // namespace

Result<std::uint64_t> validate_import_rows(const std::string& table_id,
                                           const std::function<csv::CsvReader()>& open_reader,
                                           const std::vector<MappedColumn>& columns, std::uint64_t file_bytes) {
  BRV_TRY(BatchSize size, BatchSize::for_table(table_id));
  BRV_TRY(RowCheck rows, RowCheck::for_columns(columns));
  csv::CsvReader reader = open_reader();
  csv::CsvRecord record;
  if (reader.next(record) == csv::CsvNext::Error) {  // the header record, row 1
    return CliError::csv("Failed to parse CSV row 1", reader.error().to_source());
  }

  SeenKeys seen_keys(open_reader);
  std::uint64_t count = 0;
  for (;;) {
    const csv::CsvNext next = reader.next(record);
    if (next != csv::CsvNext::Record) {
      BRV_TRY_STATUS(seen_keys.settle(rows));
      if (next == csv::CsvNext::End) break;
      return unreadable_row_error(count, reader);
    }
    Result<std::size_t> bytes = rows.check(record, count);
    BRV_TRY_STATUS(seen_keys.settle(rows));
    if (!bytes) return std::move(bytes).error();
    if (size.with(*bytes) > kMaxBatchBodyBytes) return row_too_large_error(count);
    seen_keys.hold(rows, count);
    ++count;
    // Now and then, the records the whole file likely holds, by the bytes
    // those so far took.
    if (count % kEstimateEvery == 0 && reader.offset() > 0) {
      seen_keys.expect(static_cast<std::uint64_t>(static_cast<double>(count) * static_cast<double>(file_bytes) /
                                                  static_cast<double>(reader.offset())));
    }
  }
  if (count == 0) return error::api_error("CSV contains no data rows.");
  return count;
}

}  // namespace brv::commands::ravo::rows_import
