#include "platform/byte_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

namespace brv::platform {

SourceRead FdSource::read(std::span<char> buffer) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n >= 0) return SourceRead{static_cast<std::size_t>(n), nullptr};
    if (errno != EINTR) return SourceRead{0, error::ErrorSource::from_errno(errno)};
  }
}

SourceRead TextSource::read(std::span<char> buffer) {
  const std::size_t n = std::min(buffer.size(), text_.size());
  std::memcpy(buffer.data(), text_.data(), n);
  text_.remove_prefix(n);
  return SourceRead{n, nullptr};
}

error::SourcePtr FdSink::write(std::string_view bytes) { return write_all(fd_, bytes); }

error::SourcePtr StringSink::write(std::string_view bytes) {
  try {
    bytes_.append(bytes);
  } catch (const std::bad_alloc&) {
    return error::ErrorSource::from_errno(ENOMEM);
  } catch (const std::length_error&) {
    return error::ErrorSource::from_errno(ENOMEM);
  }
  return nullptr;
}

}  // namespace brv::platform
