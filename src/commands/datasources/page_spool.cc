#include "commands/datasources/page_spool.h"

#include <unistd.h>

#include <cerrno>

#include "config/env.h"
#include "platform/anonymous_file.h"

namespace brv::commands::datasources {
namespace {

// The most bytes held in memory, and the size of each read back.
constexpr std::size_t kSpoolPieceBytes = 256 * 1024;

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

}  // namespace brv::commands::datasources
