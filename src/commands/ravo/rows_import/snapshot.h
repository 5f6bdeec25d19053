#pragma once

// The import's private copy of the CSV file. Both passes read the copy, so
// they see the same bytes even when the file changes or disappears
// meanwhile. The copy's name is removed as soon as it is made: the passes
// reopen it through the descriptor the snapshot holds, and nothing is left
// behind however the import ends. The copy is capped, so an endless input
// (a pipe, /dev/zero) stops with an error instead of filling the disk.

#include <cstdint>
#include <filesystem>

#include "error/result.h"

namespace brv::commands::ravo::rows_import {

// The most bytes a snapshot copies (4 GiB).
inline constexpr std::uint64_t kMaxSnapshotBytes = 4ull * 1024 * 1024 * 1024;

class CsvSnapshot {
public:
  // Holds `fd`, a file whose name is already gone; path() reopens it.
  explicit CsvSnapshot(int fd);
  ~CsvSnapshot();
  CsvSnapshot(CsvSnapshot&& other) noexcept;
  CsvSnapshot& operator=(CsvSnapshot&&) = delete;
  CsvSnapshot(const CsvSnapshot&) = delete;
  CsvSnapshot& operator=(const CsvSnapshot&) = delete;

  // A path that opens the copy (/proc/self/fd/N) while the snapshot lives.
  const std::filesystem::path& path() const { return path_; }

private:
  int fd_;
  std::filesystem::path path_;
};

// Copies `file` (a regular file or a pipe) into a new file ".tmp" plus six
// random characters in `temp_dir`, created exclusively with mode 0600 and
// unlinked at once. I/O errors: "Failed to open CSV <file>", "Failed to
// create a temporary CSV snapshot", "Failed to snapshot CSV <file>" (<file>
// as given), and the user error "CSV <file> is larger than 4 GiB" (the cap
// in its own words) once more than `max_bytes` arrive.
Result<CsvSnapshot> snapshot_csv_file(const std::filesystem::path& file, const std::filesystem::path& temp_dir,
                                      std::uint64_t max_bytes = kMaxSnapshotBytes);

}  // namespace brv::commands::ravo::rows_import
