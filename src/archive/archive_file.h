#pragma once

#include <filesystem>

#include "error/io_result.h"
#include "error/result.h"
#include "platform/unique_fd.h"

// A deploy archive on disk: a new private temporary file that has no name,
// reached only through its descriptor, so an archive never outlives its
// process, however that ends.
namespace brv::archive {

class ArchiveFile {
public:
  // Creates an empty nameless file in `directory` (mode 0600). Failure: the
  // I/O error "Failed to create archive file".
  static Result<ArchiveFile> create(const std::filesystem::path& directory);

  // The descriptor the archive is written and read through, open until the
  // object goes away.
  int fd() const { return fd_.get(); }
  // The directory the file was made in (its file system).
  const std::filesystem::path& directory() const { return directory_; }
  // Moves the descriptor back to the first byte, for reading what was
  // written.
  IoStatus rewind() const;

private:
  ArchiveFile(std::filesystem::path directory, platform::UniqueFd fd)
      : directory_(std::move(directory)), fd_(std::move(fd)) {}

  std::filesystem::path directory_;
  platform::UniqueFd fd_;
};

}  // namespace brv::archive
