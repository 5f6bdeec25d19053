#pragma once

#include <filesystem>

#include "error/result.h"
#include "platform/unique_fd.h"

// A deploy archive on disk: a new private temporary file that is removed
// when the object goes away, so an archive never outlives its deploy.
namespace brv::archive {

class ArchiveFile {
public:
  // Creates an empty file "brv-archive-XXXXXX.tar.gz" in `directory`
  // (random letters, created exclusively, mode 0600). Failure: the I/O
  // error "Failed to create archive file".
  static Result<ArchiveFile> create(const std::filesystem::path& directory);

  ArchiveFile(ArchiveFile&& other) noexcept;
  ArchiveFile& operator=(ArchiveFile&& other) noexcept;
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;
  ~ArchiveFile();

  const std::filesystem::path& path() const { return path_; }
  // The descriptor the archive is written through, open until the object goes away.
  int fd() const { return fd_.get(); }

private:
  ArchiveFile(std::filesystem::path path, platform::UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}
  void remove();

  std::filesystem::path path_;
  platform::UniqueFd fd_;
};

}  // namespace brv::archive
