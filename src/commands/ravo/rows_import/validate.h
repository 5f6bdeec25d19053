#pragma once

// The first pass of an import: every data record of the snapshot is read
// and converted, and nothing is written unless the whole file passes.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "csv/csv_reader.h"
#include "commands/ravo/rows_import/header_match.h"
#include "error/result.h"

namespace brv::commands::ravo::rows_import {

// The number of data records of the file that `open_reader` reads from the
// start (each call gives a new reader positioned before the header record;
// a second one is opened only to confirm a suspected duplicate key);
// `file_bytes`, the file's size, only tells how many keys to make room for.
// Fails on the first record that cannot be read (the CSV error "Failed to
// parse CSV row <row>") or converted, on a record whose one-operation batch
// exceeds the body limit ("CSV row <row> is too large for the 5 MiB Ravo
// request limit."), on a unique key seen in an earlier record ("CSV row
// <row> duplicates an earlier unique key.", naming the later row) and on a
// file without data records ("CSV contains no data rows.").
Result<std::uint64_t> validate_import_rows(const std::string& table_id,
                                           const std::function<csv::CsvReader()>& open_reader,
                                           const std::vector<MappedColumn>& columns, std::uint64_t file_bytes);

// The API error "CSV row <row> is too large for the 5 MiB Ravo request
// limit." of the data record at `index`.
CliError row_too_large_error(std::uint64_t index);

// The error of a data record that the reader could not read: the CSV error
// "Failed to parse CSV row <row>", or for a record past the reader's size
// cap the error of a row too large for a request.
CliError unreadable_row_error(std::uint64_t index, const csv::CsvReader& reader);

}  // namespace brv::commands::ravo::rows_import
