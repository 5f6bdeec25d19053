#include "platform/unique_fd.h"

#include <unistd.h>

#include <cerrno>

namespace brv::platform {

int UniqueFd::close() {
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

}  // namespace brv::platform
