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

// What a lock that could not be taken says: the file system keeps none.
bool is_unsupported_lock_error(int code) {
  return code == ENOLCK || code == EOPNOTSUPP || code == ENOTSUP || code == ENOSYS || code == EINVAL;
}

// How often lock_existing_file takes up a file that was replaced while it
// was being opened before it gives up.
constexpr int kLockReopenAttempts = 16;

// Waits for the lock of `fd`: 0 (held, or none to be had), or the errno of
// the failure.
int wait_for_lock(int fd) {
  switch (take_exclusive_lock(fd, true)) {
    case LockTaken::Held:
    case LockTaken::Unsupported:
      return 0;
    case LockTaken::Busy:
      return EWOULDBLOCK;
    case LockTaken::Failed:
      break;
  }
  return errno;
}

}  // namespace

LockTaken take_exclusive_lock(int fd, bool wait) {
  const int operation = LOCK_EX | (wait ? 0 : LOCK_NB);
  while (::flock(fd, operation) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK && !wait) return LockTaken::Busy;
    return is_unsupported_lock_error(errno) ? LockTaken::Unsupported : LockTaken::Failed;
  }
  return LockTaken::Held;
}

Result<FileLock> FileLock::lock_directory(const std::filesystem::path& dir) {
  UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return lock_error(dir, errno);
  int code = wait_for_lock(fd.get());
  if (code == EBADF) {
    // Only a file open for writing can be locked here: the lock of this
    // file stands for the directory's, and every process that cannot lock
    // the directory comes to it. One on a host that can (the file server
    // itself, say) takes the directory's lock instead and is not excluded.
    fd = UniqueFd(::openat(fd.get(), kDirectoryLockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
    if (!fd.valid()) return lock_error(dir, errno);
    code = wait_for_lock(fd.get());
  }
  if (code != 0) return lock_error(dir, code);
  return FileLock(std::move(fd));
}

Result<std::optional<FileLock>> FileLock::lock_existing_file(const std::filesystem::path& path,
                                                             const std::function<void()>& reopening) {
  for (int attempt = 0; attempt < kLockReopenAttempts; ++attempt) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) {
      if (errno == ENOENT) return std::optional<FileLock>();
      return lock_error(path, errno);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return lock_error(path, errno);
    if (!S_ISREG(st.st_mode)) return lock_error(path, EINVAL);
    int code = wait_for_lock(fd.get());
    if (code == EBADF) {
      // Only a file open for writing can be locked here; the same file is
      // opened again so. One removed meanwhile is no file, as one missing
      // from the start; one replaced is let go, and the file now at the
      // name is taken from the start.
      if (reopening) reopening();
      UniqueFd writable(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
      if (!writable.valid()) {
        if (errno == ENOENT) return std::optional<FileLock>();
        return lock_error(path, errno);
      }
      struct stat again {};
      if (::fstat(writable.get(), &again) != 0) return lock_error(path, errno);
      if (again.st_dev != st.st_dev || again.st_ino != st.st_ino) continue;
      fd = std::move(writable);
      code = wait_for_lock(fd.get());
    }
    if (code != 0) return lock_error(path, code);
    return std::optional<FileLock>(FileLock(std::move(fd)));
  }
  return lock_error(path, EAGAIN);
}

bool FileLock::still_names(const std::filesystem::path& path) const {
  struct stat held {};
  struct stat named {};
  if (::fstat(fd_.get(), &held) != 0 || ::stat(path.c_str(), &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace brv::platform
