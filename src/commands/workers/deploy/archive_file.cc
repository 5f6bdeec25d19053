/*
 * Wraps an anonymous file used as the scratch file for a deploy archive. Either `create` makes it
 * in a given directory or `create_temporary` makes it in the system temp directory. `rewind` moves
 * its offset back to the start so the written archive can be read again, for example for an
 * upload.
 */
#include "commands/workers/deploy/archive_file.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "error/cli_error.h"
#include "platform/anonymous_file.h"

namespace brv::commands::workers::deploy {
namespace {

constexpr const char* kArchiveCreateFailed = "Failed to create archive file";

}  // namespace

Result<ArchiveFile> ArchiveFile::create(const std::filesystem::path& directory) {
  platform::AnonymousFile file = platform::create_anonymous_file(directory);
  if (!file.ok()) return CliError::io(kArchiveCreateFailed, file.error.source());
  return ArchiveFile(directory, std::move(file.fd));
}

Result<ArchiveFile> ArchiveFile::create_temporary() {
  std::error_code ec;
  const std::filesystem::path directory = std::filesystem::temp_directory_path(ec);
  // A temp directory that cannot be found is reported with the same "Failed to create archive
  // file" message as a failed create.
  if (ec) return CliError::io(kArchiveCreateFailed, error::ErrorSource::from_errno(ec.value()));
  return create(directory);
}

error::SourcePtr ArchiveFile::rewind() const {
  // A null return means success; a failed `lseek` returns its errno as the error source.
  if (::lseek(fd_.get(), 0, SEEK_SET) < 0) return error::ErrorSource::from_errno(errno);
  return nullptr;
}

}  // namespace brv::commands::workers::deploy
