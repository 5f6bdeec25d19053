#pragma once

// The import's private copy of the CSV file. Every pass reads the copy, so
// they see the same bytes even when the file changes or disappears
// meanwhile. The copy has no name from the start — only its descriptor
// reaches it — so no way out of the import, an interruption or a kill
// included, leaves it behind. The copy is capped, so an endless input (a
// pipe, /dev/zero) stops with an error instead of filling the disk.

#include <cstdint>
#include <filesystem>

#include "csv/csv_reader.h"
#include "error/result.h"
#include "platform/unique_fd.h"

namespace brv::commands::ravo::rows_import {

// The most bytes a snapshot copies (4 GiB).
inline constexpr std::uint64_t kMaxSnapshotBytes = 4ull * 1024 * 1024 * 1024;

class CsvSnapshot {
public:
  CsvSnapshot(platform::UniqueFd fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}

  // The number of bytes of the copy.
  std::uint64_t size() const { return size_; }

  // A reader over the copy from its first byte. Each reader keeps its own
  // position; the snapshot must outlive it.
  csv::CsvReader reader(csv::CsvLimits limits = {}) const;

private:
  platform::UniqueFd fd_;
  std::uint64_t size_;
};

// Copies `file` (a regular file or a pipe) into a new nameless file in
// `temp_dir`, private to its owner. I/O errors: "Failed to open CSV <file>",
// "Failed to create a temporary CSV snapshot", "Failed to snapshot CSV
// <file>" (<file> as given), and the user error "CSV <file> is larger than
// 4 GiB" (the cap in its own words) once more than `max_bytes` arrive.
Result<CsvSnapshot> snapshot_csv_file(const std::filesystem::path& file, const std::filesystem::path& temp_dir,
                                      std::uint64_t max_bytes = kMaxSnapshotBytes);

}  // namespace brv::commands::ravo::rows_import
