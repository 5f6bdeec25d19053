#include "commands/ravo/rows_import/snapshot.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace brv::commands::ravo::rows_import {

namespace {

// Closes a descriptor when it goes out of scope.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

error::SourcePtr last_error() { return error::ErrorSource::from_errno(errno); }

// "4 GiB", "512 KiB", or a byte count.
std::string snapshot_cap_text(std::uint64_t bytes) {
  constexpr std::uint64_t kKiB = 1024;
  if (bytes >= kKiB * kKiB * kKiB && bytes % (kKiB * kKiB * kKiB) == 0) {
    return std::to_string(bytes / (kKiB * kKiB * kKiB)) + " GiB";
  }
  if (bytes >= kKiB * kKiB && bytes % (kKiB * kKiB) == 0) return std::to_string(bytes / (kKiB * kKiB)) + " MiB";
  if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

CsvSnapshot::CsvSnapshot(int fd) : fd_(fd), path_("/proc/self/fd/" + std::to_string(fd)) {}

CsvSnapshot::~CsvSnapshot() {
  if (fd_ >= 0) ::close(fd_);
}

CsvSnapshot::CsvSnapshot(CsvSnapshot&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
  other.fd_ = -1;
}

Result<CsvSnapshot> snapshot_csv_file(const std::filesystem::path& file, const std::filesystem::path& temp_dir,
                                      std::uint64_t max_bytes) {
  const std::string shown = file.string();
  FdCloser source{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)};
  if (source.fd < 0) return CliError::io("Failed to open CSV " + shown, last_error());

  // mkostemp creates the file exclusively, mode 0600, with six random characters.
  std::string name = (temp_dir / ".tmpXXXXXX").string();
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return CliError::io("Failed to create a temporary CSV snapshot", last_error());
  CsvSnapshot snapshot(fd);
  ::unlink(name.c_str());

  char buffer[8192];
  std::uint64_t copied = 0;
  for (;;) {
    const ssize_t got = ::read(source.fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return CliError::io("Failed to snapshot CSV " + shown, last_error());
    }
    if (got == 0) break;
    copied += static_cast<std::uint64_t>(got);
    if (copied > max_bytes) {
      return CliError::make(CliError::Kind::User, "CSV " + shown + " is larger than " + snapshot_cap_text(max_bytes));
    }
    std::size_t written = 0;
    while (written < static_cast<std::size_t>(got)) {
      const ssize_t put = ::write(fd, buffer + written, static_cast<std::size_t>(got) - written);
      if (put < 0) {
        if (errno == EINTR) continue;
        return CliError::io("Failed to snapshot CSV " + shown, last_error());
      }
      written += static_cast<std::size_t>(put);
    }
  }
  return snapshot;
}

}  // namespace brv::commands::ravo::rows_import
