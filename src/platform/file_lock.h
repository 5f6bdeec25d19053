#pragma once

#include <filesystem>
#include <optional>

#include "error/result.h"
#include "platform/unique_fd.h"

namespace brv::platform {

// An exclusive advisory lock (flock) on a directory or a file, held until the
// object goes away. Processes that take the same lock before a
// read-modify-write of a state file do their updates one after another. A
// process must not take a lock it already holds through another object: it
// would wait for itself.
class FileLock {
public:
  // Waits for the lock on the directory `dir`. Error: the I/O error
  // "Failed to lock <dir>" with the system error.
  static Result<FileLock> lock_directory(const std::filesystem::path& dir);
  // Waits for the lock on the regular file `path`; none when it does not
  // exist. Error: the I/O error "Failed to lock <path>".
  static Result<std::optional<FileLock>> lock_existing_file(const std::filesystem::path& path);

  // True when `path` still names the locked file (it was not removed or
  // replaced while the lock was awaited).
  bool still_names(const std::filesystem::path& path) const;

private:
  explicit FileLock(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

}  // namespace brv::platform
