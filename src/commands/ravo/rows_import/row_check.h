#pragma once

// The validation pass's look at one data record: its cells converted and
// checked exactly as build_row_operation does, with the length of the
// upsert's compact text and the canonical text of its unique key, found
// without building the upsert. The buffers are reused from record to record.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands/ravo/rows_import/header_match.h"
#include "csv/csv_reader.h"
#include "error/result.h"

namespace brv::commands::ravo::rows_import {

class RowCheck {
public:
  // A check of records under `columns`, which must outlive it; the JSON error
  // "Failed to size Ravo import batch" when an upsert cannot be sized.
  static Result<RowCheck> for_columns(const std::vector<MappedColumn>& columns);

  // Checks the data record at `index`: fails as build_row_operation does,
  // else gives operation_bytes of the upsert it would build.
  Result<std::size_t> check(const csv::CsvRecord& record, std::size_t index);

  RowCheck(RowCheck&&) noexcept;
  RowCheck& operator=(RowCheck&&) noexcept;
  ~RowCheck();

  // Another check of the same columns, with buffers of its own.
  RowCheck fresh() const { return RowCheck(*columns_, empty_bytes_); }

  // The compact [["column",canonical value],...] text (unique_key.h) of the
  // unique key of the record last checked, in ascending byte order of the
  // column names.
  std::string_view key_text() const { return key_text_; }

private:
  // What one mapped column adds to the upsert.
  struct Member {
    std::size_t name_bytes = 0;  // the length of its name as a JSON string
    bool written = false;        // false when a later column of the same name and map replaces it
    std::size_t key_slot = 0;    // a key column's place among the key writers
  };

  // The writers the values go through, kept from record to record, and the
  // text they write (where they point, so it never moves).
  struct Writers;

  RowCheck(const std::vector<MappedColumn>& columns, std::size_t empty_bytes);

  const std::vector<MappedColumn>* columns_;
  std::size_t empty_bytes_;  // the upsert with no key and no values
  std::vector<Member> members_;
  std::unique_ptr<Writers> writers_;
  std::vector<std::string> key_prefixes_; // `["<name>",` for each key column
  std::vector<std::size_t> key_order_;    // the written key slots by name
  std::string key_text_;
};

}  // namespace brv::commands::ravo::rows_import
