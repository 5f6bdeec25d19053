#include "archive/archive_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "error/cli_error.h"

namespace brv::archive {
namespace {

constexpr const char* kCreateFailed = "Failed to create archive file";
constexpr std::string_view kSuffix = ".tar.gz";

}  // namespace

Result<ArchiveFile> ArchiveFile::create(const std::filesystem::path& directory) {
  std::string name = (directory / "brv-archive-XXXXXX").string();
  name.append(kSuffix);
  const int fd = ::mkostemps(name.data(), static_cast<int>(kSuffix.size()), O_CLOEXEC);  // exclusive, mode 0600
  if (fd < 0) return CliError::io(kCreateFailed, error::ErrorSource::from_errno(errno));
  return ArchiveFile(std::filesystem::path(name), platform::UniqueFd(fd));
}

ArchiveFile::ArchiveFile(ArchiveFile&& other) noexcept : path_(std::move(other.path_)), fd_(std::move(other.fd_)) {
  other.path_.clear();
}

ArchiveFile& ArchiveFile::operator=(ArchiveFile&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::move(other.path_);
    fd_ = std::move(other.fd_);
    other.path_.clear();
  }
  return *this;
}

ArchiveFile::~ArchiveFile() { remove(); }

void ArchiveFile::remove() {
  fd_.reset();
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

}  // namespace brv::archive
