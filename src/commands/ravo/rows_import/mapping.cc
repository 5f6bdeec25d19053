/*
 * Builds the destination-keyed column mapping from three sources, in order: a JSON mapping file
 * read whole (at most 16 MiB), then the --map values, then the --date-format values. The file is
 * read, checked for UTF-8 and parsed member by member into entries. A --map adds a new entry and
 * is refused when its destination already exists, whether from the file or from an earlier --map.
 * A --date-format only fills the format of an entry that already exists. Each option value is
 * split once at its first '=' into views borrowed from the option string.
 */
#include "commands/ravo/rows_import/mapping.h"

#include <fmt/format.h>

#include "json/reader.h"
#include "platform/file_read.h"
#include "text/utf8.h"

namespace brv::commands::ravo::rows_import {
namespace {

// The largest mapping file read.
constexpr std::size_t kMaxMappingFileBytes = 16 * 1024 * 1024;

// Reads the object's members one by one until next_key reports no more; any failing step returns
// at once, leaving `out` partly filled, which read_mapping_file then drops.
json::ReadStatus parse_mapping(std::string_view text, ImportMapping& out) {
  json::Reader reader(text, json::Input::Text);
  BRV_TRY_STATUS(reader.begin_object("a map"));
  std::string destination;
  for (;;) {
    bool has = false;
    BRV_TRY_STATUS(reader.next_key(has, destination));
    if (!has) break;
    records::MappingEntry entry;
    BRV_TRY_STATUS(records::read_mapping_entry(reader, entry));
    // A destination repeated in the file keeps its later entry: with {"a":X,"a":Y}, "a" maps to Y.
    out.insert_or_assign(destination, std::move(entry));
  }
  return reader.finish();
}

}  // namespace

Result<DestinationAssignment> split_destination_assignment(std::string_view option_value, std::string_view flag) {
  // Only the first '=' splits, so "due=Due=Date" gives destination "due" and value "Due=Date".
  const std::size_t equals = option_value.find('=');
  if (equals == std::string_view::npos) return error::usage_error(fmt::format("{} must use DESTINATION=VALUE.", flag));
  // Both halves point into option_value, so they stay valid only while that string lives;
  // build_import_mapping copies them into std::string before storing them.
  DestinationAssignment out{option_value.substr(0, equals), option_value.substr(equals + 1)};
  if (out.destination.empty() || out.value.empty()) {
    return error::usage_error(fmt::format("{} destination and value cannot be empty.", flag));
  }
  return out;
}

Result<ImportMapping> read_mapping_file(const std::filesystem::path& path) {
  const std::string read_message = fmt::format("Failed to read mapping file {}", path.string());
  platform::FileRead file = platform::read_file(path, kMaxMappingFileBytes);
  if (!file.ok()) return CliError::io(read_message, file.failure());
  // Bytes that are not UTF-8 are reported as a read failure, before any JSON parsing is tried.
  if (!text::is_valid_utf8(file.content)) {
    return CliError::io(read_message, error::ErrorSource::make("stream did not contain valid UTF-8"));
  }
  ImportMapping mapping;
  if (json::ReadStatus status = parse_mapping(file.content, mapping); !status) {
    return CliError::json(fmt::format("Failed to parse mapping file {}", path.string()), status.error().to_source());
  }
  return mapping;
}

Result<ImportMapping> build_import_mapping(const std::optional<std::filesystem::path>& mapping_file,
                                           const std::vector<std::string>& maps,
                                           const std::vector<std::string>& date_formats) {
  ImportMapping mapping;
  if (mapping_file) {
    // The file's entries go in first, so a --map for one of their destinations counts as a second
    // mapping and is refused.
    BRV_TRY(mapping, read_mapping_file(*mapping_file));
  }
  for (const std::string& value : maps) {
    BRV_TRY(DestinationAssignment map, split_destination_assignment(value, "--map"));
    // try_emplace leaves an existing entry untouched and reports it, which is how duplicates from
    // the file or from an earlier --map are caught.
    auto [it, inserted] = mapping.try_emplace(std::string(map.destination), records::MappingEntry{});
    if (!inserted) {
      return error::usage_error(fmt::format("Destination column {} is mapped more than once.", map.destination));
    }
    // Only the source is set; the format stays empty unless a --date-format fills it next.
    it->second.source = std::string(map.value);
  }
  for (const std::string& value : date_formats) {
    BRV_TRY(DestinationAssignment format, split_destination_assignment(value, "--date-format"));
    // The std::less<> comparator lets the string_view look the key up without making a
    // std::string.
    auto it = mapping.find(format.destination);
    if (it == mapping.end()) {
      return error::usage_error(fmt::format(
          "--date-format destination {} also needs --map or a mapping-file entry.", format.destination));
    }
    // A format that is already set, from the file or from an earlier --date-format, is refused
    // rather than replaced.
    if (it->second.format) {
      return error::usage_error(
          fmt::format("Destination column {} has more than one date format.", format.destination));
    }
    it->second.format = std::string(format.value);
  }
  return mapping;
}

}  // namespace brv::commands::ravo::rows_import
