/*
 * Implements the byte sources and sinks. FdSource retries a read interrupted by a signal,
 * TextSource hands out its text by dropping what it has copied, FdSink passes everything to
 * write_all, and StringSink turns a failed allocation into an ENOMEM error.
 */
#include "platform/byte_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

namespace brv::platform {

IoResult<std::size_t> FdSource::read(std::span<char> buffer) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    // A short read is returned as is; callers read again for more.
    if (n >= 0) return static_cast<std::size_t>(n);
    // Only EINTR is retried; any other errno becomes the failure.
    if (errno != EINTR) return error::ErrorSource::from_errno(errno);
  }
}

IoResult<std::size_t> TextSource::read(std::span<char> buffer) {
  const std::size_t n = std::min(buffer.size(), text_.size());
  std::memcpy(buffer.data(), text_.data(), n);
  text_.remove_prefix(n);
  return n;
}

IoStatus FdSink::write(std::string_view bytes) {
  return write_all(fd_, bytes);
}

IoStatus StringSink::write(std::string_view bytes) {
  try {
    bytes_.append(bytes);
  } catch (const std::bad_alloc&) {
    return error::ErrorSource::from_errno(ENOMEM);
  } catch (const std::length_error&) {
    return error::ErrorSource::from_errno(ENOMEM);
  }
  return {};
}

}  // namespace brv::platform
