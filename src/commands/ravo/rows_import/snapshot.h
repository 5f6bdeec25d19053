#pragma once

// The import's private copy of the CSV file. Both passes read the copy, so
// they see the same bytes even when the file changes or disappears
// meanwhile. The copy is removed when the snapshot goes away, on every way
// out of the import.

#include <filesystem>

#include "error/result.h"
#include "platform/unique_fd.h"

namespace brv::commands::ravo::rows_import {

class CsvSnapshot {
public:
  CsvSnapshot(platform::UniqueFd fd, std::filesystem::path path) : fd_(std::move(fd)), path_(std::move(path)) {}
  ~CsvSnapshot();
  CsvSnapshot(CsvSnapshot&& other) noexcept;
  CsvSnapshot& operator=(CsvSnapshot&&) = delete;
  CsvSnapshot(const CsvSnapshot&) = delete;
  CsvSnapshot& operator=(const CsvSnapshot&) = delete;

  const std::filesystem::path& path() const { return path_; }

private:
  platform::UniqueFd fd_;
  std::filesystem::path path_;
};

// Copies `file` into a new file ".tmp" plus six random characters in
// `temp_dir`, created exclusively with mode 0600. I/O errors: "Failed to
// open CSV <file>", "Failed to create a temporary CSV snapshot", "Failed to
// snapshot CSV <file>" (<file> as given).
Result<CsvSnapshot> snapshot_csv_file(const std::filesystem::path& file, const std::filesystem::path& temp_dir);

}  // namespace brv::commands::ravo::rows_import
