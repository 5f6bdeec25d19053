#pragma once

// The import's column mapping: which CSV header feeds which destination
// column, and the date or timestamp format of a destination's cells. Built
// from the mapping file (--mapping), the --map values and the --date-format
// values, in that order.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/result.h"
#include "records/ravo/mapping_entry.h"

namespace brv::commands::ravo::rows_import {

// Destination column name → entry; each destination at most once.
using ImportMapping = std::map<std::string, records::MappingEntry, std::less<>>;

// The two halves of a DESTINATION=VALUE option value, borrowed from it.
struct DestinationAssignment {
  std::string_view destination;
  std::string_view value;
};

// Splits at the first equals sign (the value may hold more). Usage errors:
// "<flag> must use DESTINATION=VALUE." without one, "<flag> destination and
// value cannot be empty." when either half is empty. Nothing is trimmed.
Result<DestinationAssignment> split_destination_assignment(std::string_view option_value, std::string_view flag);

// Reads the mapping file: a JSON object of destination → entry, a repeated
// destination keeping its later entry. Failures: the I/O error "Failed to
// read mapping file <path>", the JSON error "Failed to parse mapping file <path>".
Result<ImportMapping> read_mapping_file(const std::filesystem::path& path);

// The whole mapping: the file's entries (none without a file), then each
// --map as a plain entry, then each --date-format merged into its entry.
Result<ImportMapping> build_import_mapping(const std::optional<std::filesystem::path>& mapping_file,
                                           const std::vector<std::string>& maps,
                                           const std::vector<std::string>& date_formats);

}  // namespace brv::commands::ravo::rows_import
