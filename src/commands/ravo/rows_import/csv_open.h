#pragma once

// Opening the import's CSV file and reading its header record.

#include <filesystem>
#include <string>
#include <vector>

#include "csv/csv_reader.h"
#include "error/result.h"

namespace brv::commands::ravo::rows_import {

// A reader positioned before the header record of the regular file at
// `path`. A file that cannot be opened (or is not a regular file) fails with
// the API error "Failed to read CSV <path>: <error>".
Result<csv::CsvReader> open_csv_reader(const std::filesystem::path& path, csv::CsvLimits limits = {});

// The header record of the file at `path`, read through a reader closed
// again before returning. An empty file has no headers. A header record that
// cannot be read fails with the API error "Failed to read CSV headers: <error>".
Result<std::vector<std::string>> read_csv_headers(const std::filesystem::path& path);
// The same from a reader positioned before the header record.
Result<std::vector<std::string>> read_csv_headers(csv::CsvReader reader);

}  // namespace brv::commands::ravo::rows_import
