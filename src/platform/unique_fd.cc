/*
 * Implements closing and the retrying write and positioned-read loops; write_all and read_all_at
 * turn a failing errno into an error source, while write_all_or_errno returns the bare code.
 */
#include "platform/unique_fd.h"

#include <unistd.h>

#include <cerrno>

namespace brv::platform {

int UniqueFd::close() {
  // The descriptor is marked empty even when close fails, so a second call or the destructor never
  // closes that number again.
  const int result = fd_ >= 0 ? ::close(fd_) : 0;
  fd_ = -1;
  return result;
}

int write_all_or_errno(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

IoStatus write_all(int fd, std::string_view bytes) {
  const int code = write_all_or_errno(fd, bytes);
  if (code != 0) return error::ErrorSource::from_errno(code);
  return {};
}

IoStatus read_all_at(int fd, std::uint64_t offset, char* out, std::size_t size) {
  while (size > 0) {
    // pread leaves the file offset untouched, so each retry passes the advanced offset itself.
    const ssize_t n = ::pread(fd, out, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return error::ErrorSource::from_errno(errno);
    if (n == 0) return error::ErrorSource::from_errno(EIO);
    out += n;
    offset += static_cast<std::uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace brv::platform
