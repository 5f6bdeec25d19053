#include "commands/ravo/rows_import/snapshot.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace brv::commands::ravo::rows_import {

namespace {

error::SourcePtr last_error() { return error::ErrorSource::from_errno(errno); }

}  // namespace

CsvSnapshot::~CsvSnapshot() {
  if (!fd_.valid()) return;
  fd_.reset();
  ::unlink(path_.c_str());
}

CsvSnapshot::CsvSnapshot(CsvSnapshot&& other) noexcept : fd_(std::move(other.fd_)), path_(std::move(other.path_)) {}

Result<CsvSnapshot> snapshot_csv_file(const std::filesystem::path& file, const std::filesystem::path& temp_dir) {
  const std::string shown = file.string();
  platform::UniqueFd source(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!source.valid()) return CliError::io("Failed to open CSV " + shown, last_error());

  // mkostemp creates the file exclusively, mode 0600, with six random characters.
  std::string name = (temp_dir / ".tmpXXXXXX").string();
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return CliError::io("Failed to create a temporary CSV snapshot", last_error());
  CsvSnapshot snapshot(platform::UniqueFd(fd), name);

  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(source.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return CliError::io("Failed to snapshot CSV " + shown, last_error());
    }
    if (got == 0) break;
    if (auto failure = platform::write_all(fd, std::string_view(buffer, static_cast<std::size_t>(got)))) {
      return CliError::io("Failed to snapshot CSV " + shown, failure);
    }
  }
  return snapshot;
}

}  // namespace brv::commands::ravo::rows_import
