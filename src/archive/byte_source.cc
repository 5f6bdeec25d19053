/*
 * Makes one read call per request and retries only after EINTR; a short read is returned as it is,
 * and only a failure sets failure.
 */
#include "archive/byte_source.h"

#include <unistd.h>

#include <cerrno>

namespace brv::archive {

std::size_t FdSource::read(char* buffer, std::size_t capacity, error::SourcePtr& failure) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, capacity);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    failure = error::ErrorSource::from_errno(errno);
    return 0;
  }
}

}  // namespace brv::archive
