#include "platform/unique_fd.h"

#include <unistd.h>

#include <cerrno>

namespace brv::platform {

int UniqueFd::close() {
  const int result = fd_ >= 0 ? ::close(fd_) : 0;
  fd_ = -1;
  return result;
}

error::SourcePtr write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return error::ErrorSource::from_errno(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return nullptr;
}

}  // namespace brv::platform
