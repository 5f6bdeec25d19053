/*
 * create wraps platform::create_anonymous_file, turning its failure into an I/O error that keeps
 * the cause, and the ArchiveFile then owns the descriptor. rewind seeks to offset zero so the
 * bytes just written can be read back.
 */
#include "archive/archive_file.h"

#include <unistd.h>

#include <cerrno>

#include "error/cli_error.h"
#include "platform/anonymous_file.h"

namespace brv::archive {
namespace {

constexpr const char* kArchiveCreateFailed = "Failed to create archive file";

}  // namespace

Result<ArchiveFile> ArchiveFile::create(const std::filesystem::path& directory) {
  platform::AnonymousFile file = platform::create_anonymous_file(directory);
  if (!file.ok()) return CliError::io(kArchiveCreateFailed, file.error.source());
  return ArchiveFile(directory, std::move(file.fd));
}

IoStatus ArchiveFile::rewind() const {
  if (::lseek(fd_.get(), 0, SEEK_SET) < 0) return error::ErrorSource::from_errno(errno);
  return {};
}

}  // namespace brv::archive
