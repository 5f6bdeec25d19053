/*
 * FdSink writes in a loop until every byte has been taken, retrying after EINTR; StringSink
 * appends in memory and reports running out of memory as ENOMEM.
 */
#include "archive/byte_sink.h"

#include <unistd.h>

#include <cerrno>
#include <new>

namespace brv::archive {

error::SourcePtr FdSink::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return error::ErrorSource::from_errno(errno);
    }
    // A partial write drops only the bytes written, and the loop sends the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return nullptr;
}

error::SourcePtr StringSink::write(std::string_view bytes) {
  try {
    bytes_.append(bytes);
  } catch (const std::bad_alloc&) {
    // bad_alloc and length_error are both reported as ENOMEM.
    return error::ErrorSource::from_errno(ENOMEM);
  } catch (const std::length_error&) {
    return error::ErrorSource::from_errno(ENOMEM);
  }
  return nullptr;
}

}  // namespace brv::archive
