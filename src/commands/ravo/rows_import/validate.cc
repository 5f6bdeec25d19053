#include "commands/ravo/rows_import/validate.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "commands/ravo/rows_import/batch_size.h"
#include "commands/ravo/rows_import/key_hashes.h"
#include "commands/ravo/rows_import/key_spill.h"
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

// Whether the data record at `index` repeats the unique key of an earlier
// one: the second look that tells a duplicate from keys that only share
// their hash, `hash` (made by `hash_of`). Only the keys with that hash are
// kept on the way. The records up to `index` were read and checked once
// already.
Result<bool> record_repeats_key(const std::function<csv::CsvReader()>& open_reader, RowCheck rows,
                                KeyHash (*hash_of)(std::string_view), std::uint64_t index, const KeyHash& hash) {
  csv::CsvReader reader = open_reader();
  csv::CsvRecord record;
  if (reader.next(record) != csv::CsvNext::Record) return false;  // the header record
  std::vector<std::string> earlier;                                // the distinct keys with that hash
  for (std::uint64_t i = 0; i <= index; ++i) {
    if (reader.next(record) != csv::CsvNext::Record) return false;
    BRV_TRY_STATUS(rows.check(record, i));
    const std::string_view key = rows.key_text();
    if (!(hash_of(key) == hash)) continue;
    const bool repeated = std::find(earlier.begin(), earlier.end(), key) != earlier.end();
    if (i == index) return repeated;
    if (!repeated) earlier.emplace_back(key);
  }
  return false;
}

// The unique keys of the records checked so far: in memory up to the
// store's count, then in its temporary file.
//
// Each record's key goes in one record late: its place in the set (or in
// the file's buffers) is fetched while the next record is read and checked,
// which hides the memory's latency. The key held goes in before anything
// about the next record is reported, so errors keep the file's order.
//
// In the file, repeats are looked for only when the pass ends or stops at
// another error: the first repeat before that point, if any, is the first
// error of the file.
class SeenKeys {
public:
  SeenKeys(const std::function<csv::CsvReader()>& open_reader, const KeyStore& store)
      : open_reader_(open_reader), store_(store), memory_(std::make_unique<SeenKeyHashes>()) {}

  // How many keys are likely to come in all.
  void expect(std::uint64_t count) {
    if (memory_) memory_->expect(static_cast<std::size_t>(std::min<std::uint64_t>(count, store_.memory_keys)));
  }

  // Holds the key of the record at `index`, which `rows` checked last.
  void hold(const RowCheck& rows, std::uint64_t index) {
    held_ = store_.hash(rows.key_text());
    held_index_ = index;
    if (memory_) {
      memory_->prefetch(*held_);
    } else {
      spilled_->prefetch(*held_);
    }
  }

  // Puts the key held (if any) into the set. In memory, "CSV row <row>
  // duplicates an earlier unique key." at once when an earlier record has
  // it; in the file, the look waits for settle_before. `rows` checks the
  // records read again.
  Status settle(const RowCheck& rows) {
    if (!held_) return {};
    const KeyHash hash = *held_;
    held_.reset();
    if (memory_ && memory_->size() < store_.memory_keys) {
      if (memory_->insert(hash)) return {};
      return refuse_repeat(rows, held_index_, hash);
    }
    if (memory_) BRV_TRY_STATUS(spill());
    return spilled_->add(hash, held_index_);
  }

  // Settles every key of the records before the one at `end` (the record
  // count at the end of the file), before anything about that one is
  // reported: fails as settle does at the first of them that repeats a key.
  Status settle_before(const RowCheck& rows, std::uint64_t end) {
    BRV_TRY_STATUS(settle(rows));
    if (!spilled_) return {};
    for (std::uint64_t from = 0;;) {
      BRV_TRY(std::optional<SpilledKey> suspect, spilled_->first_repeat(from, end));
      if (!suspect) return {};
      BRV_TRY_STATUS(refuse_repeat(rows, suspect->position, suspect->hash));
      from = suspect->position + 1;  // two keys that only share a hash
    }
  }

private:
  // The duplicate-key error of the record at `index`, whose key's hash
  // `hash` an earlier record had too, unless the keys only share the hash.
  Status refuse_repeat(const RowCheck& rows, std::uint64_t index, const KeyHash& hash) const {
    BRV_TRY(bool repeated, record_repeats_key(open_reader_, rows.fresh(), store_.hash, index, hash));
    if (!repeated) return {};
    return error::api_error(fmt::format("CSV row {} duplicates an earlier unique key.", csv_row_number(index)));
  }

  // Moves the keys from memory to the file. They are numbered there by
  // their order in memory, which puts each before every later record, all
  // that the numbers must tell.
  Status spill() {
    BRV_TRY(SpilledKeyHashes spilled, SpilledKeyHashes::create(store_.temp_dir, store_.table_keys));
    for (std::size_t i = 0; i < memory_->size(); ++i) BRV_TRY_STATUS(spilled.add((*memory_)[i], i));
    memory_.reset();
    spilled_.emplace(std::move(spilled));
    return {};
  }

  const std::function<csv::CsvReader()>& open_reader_;
  const KeyStore& store_;
  std::unique_ptr<SeenKeyHashes> memory_;    // until the keys spill
  std::optional<SpilledKeyHashes> spilled_;  // from then on
  std::optional<KeyHash> held_;
  std::uint64_t held_index_ = 0;
};

}  // namespace

Result<std::uint64_t> validate_import_rows(const std::string& table_id,
                                           const std::function<csv::CsvReader()>& open_reader,
                                           const std::vector<MappedColumn>& columns, std::uint64_t file_bytes,
                                           const KeyStore& keys) {
  BRV_TRY(BatchSize size, BatchSize::for_table(table_id));
  BRV_TRY(RowCheck rows, RowCheck::for_columns(columns));
  csv::CsvReader reader = open_reader();
  csv::CsvRecord record;
  if (reader.next(record) == csv::CsvNext::Error) {  // the header record, row 1
    return CliError::csv("Failed to parse CSV row 1", reader.error().to_source());
  }

  SeenKeys seen_keys(open_reader, keys);
  std::uint64_t count = 0;
  for (;;) {
    const csv::CsvNext next = reader.next(record);
    if (next != csv::CsvNext::Record) {
      BRV_TRY_STATUS(seen_keys.settle_before(rows, count));
      if (next == csv::CsvNext::End) break;
      return unreadable_row_error(count, reader);
    }
    Result<std::size_t> bytes = rows.check(record, count);
    BRV_TRY_STATUS(seen_keys.settle(rows));
    if (!bytes || size.with(*bytes) > kMaxBatchBodyBytes) {
      BRV_TRY_STATUS(seen_keys.settle_before(rows, count));
      if (!bytes) return std::move(bytes).error();
      return row_too_large_error(count);
    }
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
