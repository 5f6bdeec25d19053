#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace brv::platform {
namespace {

CliError lock_error(const std::filesystem::path& path, int code) {
  return CliError::io("Failed to lock " + path.string(), error::ErrorSource::from_errno(code));
}

// Waits for the exclusive lock of `fd`; 0 or the errno of the failure.
int wait_for_lock(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

Result<FileLock> FileLock::lock_directory(const std::filesystem::path& dir) {
  UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return lock_error(dir, errno);
  if (int code = wait_for_lock(fd.get()); code != 0) return lock_error(dir, code);
  return FileLock(std::move(fd));
}

Result<std::optional<FileLock>> FileLock::lock_existing_file(const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) {
    if (errno == ENOENT) return std::optional<FileLock>();
    return lock_error(path, errno);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return lock_error(path, errno);
  if (!S_ISREG(st.st_mode)) return lock_error(path, EINVAL);
  if (int code = wait_for_lock(fd.get()); code != 0) return lock_error(path, code);
  return std::optional<FileLock>(FileLock(std::move(fd)));
}

bool FileLock::still_names(const std::filesystem::path& path) const {
  struct stat held {};
  struct stat named {};
  if (::fstat(fd_.get(), &held) != 0 || ::stat(path.c_str(), &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace brv::platform
