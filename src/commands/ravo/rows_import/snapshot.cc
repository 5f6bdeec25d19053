#include "commands/ravo/rows_import/snapshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/anonymous_file.h"

namespace brv::commands::ravo::rows_import {

namespace {

error::SourcePtr snapshot_errno_source() { return error::ErrorSource::from_errno(errno); }

// The snapshot's bytes read with positional reads, so each reader has its
// own position in the one descriptor.
class SnapshotSource final : public platform::ByteSource {
public:
  explicit SnapshotSource(int fd) : fd_(fd) {}
  IoResult<std::size_t> read(std::span<char> buffer) override {
    for (;;) {
      const ssize_t n = ::pread(fd_, buffer.data(), buffer.size(), offset_);
      if (n >= 0) {
        offset_ += n;
        return static_cast<std::size_t>(n);
      }
      if (errno != EINTR) return snapshot_errno_source();
    }
  }

private:
  int fd_;
  off_t offset_ = 0;
};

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

// Copies from `from` to `to` inside the kernel, without a trip through this
// process, adding to `copied`, until the end of `from`, until more than
// `limit` bytes are copied in all, or until the kernel cannot copy between
// the two (a pipe, a device, some file systems), where the caller goes on
// reading and writing from the offsets reached. False, with errno set, when
// a copy fails.
bool copy_in_kernel(int from, int to, std::uint64_t limit, std::uint64_t& copied) {
  constexpr std::uint64_t kMaxStep = 1 << 30;
  while (copied <= limit) {
    const auto want = static_cast<std::size_t>(std::min(limit + 1 - copied, kMaxStep));
    const ssize_t got = ::copy_file_range(from, nullptr, to, nullptr, want, 0);
    if (got > 0) {
      copied += static_cast<std::uint64_t>(got);
      continue;
    }
    // The end, as far as the kernel's copy goes: the reads that follow confirm it.
    if (got == 0) return true;
    if (errno == EINTR) continue;
    return errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP;
  }
  return true;
}

}  // namespace

csv::CsvReader CsvSnapshot::reader(csv::CsvLimits limits) const {
  return csv::CsvReader(std::make_unique<SnapshotSource>(fd_.get()), limits);
}

Result<CsvSnapshot> snapshot_csv_file(const std::filesystem::path& file, const std::filesystem::path& temp_dir,
                                      std::uint64_t max_bytes) {
  const std::string shown = file.string();
  platform::UniqueFd source(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!source.valid()) return CliError::io("Failed to open CSV " + shown, snapshot_errno_source());

  platform::AnonymousFile copy = platform::create_anonymous_file(temp_dir);
  if (!copy.ok()) return CliError::io("Failed to create a temporary CSV snapshot", copy.error.source());
  const int fd = copy.fd.get();

  std::uint64_t copied = 0;
  if (!copy_in_kernel(source.get(), fd, max_bytes, copied)) {
    return CliError::io("Failed to snapshot CSV " + shown, snapshot_errno_source());
  }
  char buffer[8192];
  while (copied <= max_bytes) {
    const ssize_t got = ::read(source.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return CliError::io("Failed to snapshot CSV " + shown, snapshot_errno_source());
    }
    if (got == 0) return CsvSnapshot(std::move(copy.fd), copied);
    copied += static_cast<std::uint64_t>(got);
    if (copied > max_bytes) break;
    if (IoStatus written = platform::write_all(fd, std::string_view(buffer, static_cast<std::size_t>(got))); !written) {
      return CliError::io("Failed to snapshot CSV " + shown, written.error());
    }
  }
  return CliError::make(CliError::Kind::User, "CSV " + shown + " is larger than " + snapshot_cap_text(max_bytes));
}

}  // namespace brv::commands::ravo::rows_import
