#include "platform/byte_spool.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/anonymous_file.h"

namespace brv::platform {

Status ByteSpool::append(std::string_view bytes) {
  if (!file_.valid() && held_.size() + bytes.size() <= memory_limit_) {
    held_.append(bytes);
    size_ += bytes.size();
    return {};
  }
  if (!file_.valid()) {
    AnonymousFile created = create_anonymous_file(directory_);
    if (!created.ok()) return CliError::io("Failed to create a temporary file", created.error.source());
    file_ = std::move(created.fd);
    if (IoStatus written = write_all(file_.get(), held_); !written) {
      return CliError::io("Failed to write a temporary file", written.error());
    }
    std::string().swap(held_);  // an assignment would keep its storage
  }
  if (IoStatus written = write_all(file_.get(), bytes); !written) {
    return CliError::io("Failed to write a temporary file", written.error());
  }
  size_ += bytes.size();
  return {};
}

Status ByteSpool::read(std::uint64_t offset, std::size_t length, char* out) const {
  if (!file_.valid()) {
    std::memcpy(out, held_.data() + offset, length);
    return {};
  }
  std::size_t got = 0;
  while (got < length) {
    const ssize_t n = ::pread(file_.get(), out + got, length - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    const int failure = n < 0 ? errno : EIO;  // EIO: the file is shorter than what was written
    if (n <= 0) return CliError::io("Failed to read a temporary file", error::ErrorSource::from_errno(failure));
    got += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace brv::platform
