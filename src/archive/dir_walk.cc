/*
 * Opens and creates files and directories below a root descriptor without following a symbolic
 * link at any step. open_root gives the starting descriptor. open_dir_below walks the path one
 * component at a time with openat and O_NOFOLLOW, creating missing directories when asked.
 * open_file_below uses it to reach the parent, then opens the last component and checks that it is
 * a regular file. Failures name the path up to the component that failed.
 */
#include "archive/dir_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include <fmt/core.h>

#include "platform/unique_fd.h"

namespace brv::archive {
namespace {

error::SourcePtr failure_at(const RelPath& path, std::size_t count, int code) {
  // Only the first `count` components are shown: for "a/b/c" failing at "b", count is 2 and the
  // message begins "a/b".
  RelPath shown(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(count));
  std::string where = rel_text(shown);
  if (code == ELOOP) return error::ErrorSource::make(fmt::format("{}: refusing to follow a symbolic link", where));
  return error::ErrorSource::make(where, error::ErrorSource::from_errno(code));
}

}  // namespace

IoResult<UniqueFd> open_root(const std::string& root) {
  UniqueFd fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return error::ErrorSource::from_errno(errno);
  return fd;
}

IoResult<UniqueFd> open_dir_below(int root, const RelPath& path, std::size_t count, bool create) {
  // Working on a duplicate leaves the caller's root open while `current` is replaced at each step;
  // a count of 0 returns a duplicate of the root.
  UniqueFd current(::dup(root));
  if (!current.valid()) return error::ErrorSource::from_errno(errno);
  for (std::size_t i = 0; i < count; ++i) {
    const char* name = path[i].c_str();
    int fd = ::openat(current.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create) {
      // EEXIST is accepted because the directory may have appeared after the first openat; the
      // second openat still refuses a link.
      if (::mkdirat(current.get(), name, 0777) != 0 && errno != EEXIST) return failure_at(path, i + 1, errno);
      fd = ::openat(current.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
      const int code = errno;
      // O_DIRECTORY with O_NOFOLLOW reports a link as "not a directory";
      // name the link for what it is.
      struct stat st {};
      if (code == ENOTDIR && ::fstatat(current.get(), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
        return failure_at(path, i + 1, ELOOP);
      }
      return failure_at(path, i + 1, code);
    }
    current = UniqueFd(fd);
  }
  return current;
}

IoResult<UniqueFd> create_file_in(int dir, const std::string& name, unsigned mode) {
  struct stat st {};
  // An existing link or directory is refused; anything else is unlinked, and O_EXCL then makes
  // sure the file opened is a new one.
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) return error::ErrorSource::make(fmt::format("{}: refusing to replace a symbolic link", name));
    if (S_ISDIR(st.st_mode)) return error::ErrorSource::make(fmt::format("{}: a directory is in the way", name));
    if (::unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT) {
      return error::ErrorSource::make(name, error::ErrorSource::from_errno(errno));
    }
  }
  UniqueFd fd(::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       static_cast<mode_t>(mode & 0777)));
  if (!fd.valid()) return error::ErrorSource::make(name, error::ErrorSource::from_errno(errno));
  return fd;
}

IoResult<UniqueFd> open_file_below(int root, const RelPath& path) {
  // An empty path names the root itself, which is a directory, not a file.
  if (path.empty()) return error::ErrorSource::from_errno(EISDIR);
  BRV_TRY(const UniqueFd parent, open_dir_below(root, path, path.size() - 1, false));
  // Non-blocking, so that a FIFO put in the file's place cannot hold the open.
  UniqueFd file(::openat(parent.get(), path.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.valid()) return failure_at(path, path.size(), errno);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return failure_at(path, path.size(), errno);
  if (!S_ISREG(st.st_mode)) return error::ErrorSource::make(fmt::format("{}: not a regular file", rel_text(path)));
  const int flags = ::fcntl(file.get(), F_GETFL);
  // Non-blocking mode is cleared once the file is known to be regular; if the flags cannot be
  // read, the descriptor is returned as it is.
  if (flags >= 0) ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
  return file;
}

IoStatus copy_fd(int from, int to) {
  // The copy goes through a 64 KiB buffer until read reports the end, and write_all writes each
  // chunk in full before the next read.
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return error::ErrorSource::from_errno(errno);
    }
    if (n == 0) return {};
    if (IoStatus written = platform::write_all(to, std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        !written) {
      return written;
    }
  }
}

}  // namespace brv::archive
