#include "commands/datasources/page_spool.h"

#include <sys/sendfile.h>
#include <unistd.h>

#include <cerrno>

#include "config/env.h"
#include "platform/anonymous_file.h"

namespace brv::commands::datasources {
namespace {

// The most bytes held in memory, and the size of each read back.
constexpr std::size_t kSpoolPieceBytes = 64 * 1024;

}  // namespace

Status PageSpool::append(std::string_view bytes) {
  held_.append(bytes);
  if (held_.size() < kSpoolPieceBytes) return {};
  if (!file_.valid()) {
    platform::AnonymousFile created = platform::create_anonymous_file(config::temp_directory(ctx_.env()));
    if (!created.ok()) return CliError::io("Failed to create a temporary file", created.error.source());
    file_ = std::move(created.fd);
  }
  if (IoStatus written = platform::write_all(file_.get(), held_); !written) {
    return CliError::io("Failed to write a temporary file", written.error());
  }
  written_ += held_.size();
  held_.clear();
  return {};
}

IoStatus PageSpool::read_file(std::size_t offset, std::string& buffer) const {
  buffer.resize(std::min(kSpoolPieceBytes, written_ - offset));
  std::size_t got = 0;
  while (got < buffer.size()) {
    const ssize_t n = ::pread(file_.get(), buffer.data() + got, buffer.size() - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return error::ErrorSource::from_errno(errno);
    if (n == 0) return error::ErrorSource::from_errno(EIO);  // the file is shorter than what was written
    got += static_cast<std::size_t>(n);
  }
  return {};
}

IoStatus PageSpool::write_to(output::StdoutLock& out) const {
  std::size_t sent = 0;
  const int target = written_ > 0 ? ::fileno(out.stream()) : -1;
  if (target >= 0) {
    if (IoStatus flushed = out.flush(); !flushed) return flushed;
    while (sent < written_) {
      off_t offset = static_cast<off_t>(sent);
      const ssize_t n = ::sendfile(target, file_.get(), &offset, written_ - sent);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // the rest the ordinary way (EINVAL: no such handing over to this descriptor)
      sent += static_cast<std::size_t>(n);
    }
  }
  std::string buffer;
  for (std::size_t offset = sent; offset < written_;) {
    if (IoStatus read = read_file(offset, buffer); !read) return read;
    offset += buffer.size();
    if (IoStatus wrote = out.write(buffer); !wrote) return wrote;
  }
  return out.write(held_);
}

}  // namespace brv::commands::datasources
