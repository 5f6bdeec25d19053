#pragma once

// The first pass of an import: every data record of the snapshot is read
// and converted, and nothing is written unless the whole file passes.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "csv/csv_reader.h"
#include "commands/ravo/rows_import/header_match.h"
#include "commands/ravo/rows_import/key_hashes.h"
#include "commands/ravo/rows_import/key_spill.h"
#include "error/result.h"

namespace brv::commands::ravo::rows_import {

// Where the unique keys of the validation pass are kept.
struct KeyStore {
  // The directory of the nameless temporary file that keys go to once
  // `memory_keys` of them are held in memory (about 21 bytes each). Past a
  // few MiB the table in memory is slower than the file, whose buckets are
  // looked through later in the processor's cache.
  std::filesystem::path temp_dir;
  std::size_t memory_keys = std::size_t{1} << 18;
  // The most keys looked at at once in the file when repeats are looked for.
  std::size_t table_keys = SpilledKeyHashes::kTableKeys;
  // The hash of a key's canonical text (tests give one that collides).
  KeyHash (*hash)(std::string_view) = hash_key_text;
};

// The number of data records of the file that `open_reader` reads from the
// start (each call gives a new reader positioned before the header record;
// a second one is opened only to confirm a suspected duplicate key);
// `file_bytes`, the file's size, only tells how many keys to make room for.
// Fails on the first record that cannot be read (the CSV error "Failed to
// parse CSV row <row>") or converted, on a record whose one-operation batch
// exceeds the body limit ("CSV row <row> is too large for the 5 MiB Ravo
// request limit."), on a unique key seen in an earlier record ("CSV row
// <row> duplicates an earlier unique key.", naming the later row) and on a
// file without data records ("CSV contains no data rows."); only the first
// of these in the file's order is reported. The keys go where `keys` says
// (an I/O error when their temporary file fails).
Result<std::uint64_t> validate_import_rows(const std::string& table_id,
                                           const std::function<csv::CsvReader()>& open_reader,
                                           const std::vector<MappedColumn>& columns, std::uint64_t file_bytes,
                                           const KeyStore& keys);

// The API error "CSV row <row> is too large for the 5 MiB Ravo request
// limit." of the data record at `index`.
CliError row_too_large_error(std::uint64_t index);

// The error of a data record that the reader could not read: the CSV error
// "Failed to parse CSV row <row>", or for a record past the reader's size
// cap the error of a row too large for a request.
CliError unreadable_row_error(std::uint64_t index, const csv::CsvReader& reader);

}  // namespace brv::commands::ravo::rows_import
