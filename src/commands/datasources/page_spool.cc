#include "commands/datasources/page_spool.h"

#include <sys/sendfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "config/env.h"

namespace brv::commands::datasources {
namespace {

// The most bytes held in memory, and the size of each read back.
constexpr std::size_t kSpoolPieceBytes = 256 * 1024;

}  // namespace

PageSpool::PageSpool(const Context& ctx) : bytes_(config::temp_directory(ctx.env()), kSpoolPieceBytes) {}

IoStatus PageSpool::read_piece(std::uint64_t offset, std::string& buffer) const {
  buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kSpoolPieceBytes, bytes_.size() - offset)));
  return bytes_.read(offset, buffer.size(), buffer.data());
}

IoStatus PageSpool::write_to(output::StdoutLock& out) const {
  const std::uint64_t in_file = bytes_.file_size();
  std::uint64_t sent = 0;
  const int target = in_file > 0 ? ::fileno(out.stream()) : -1;
  if (target >= 0) {
    if (IoStatus flushed = out.flush(); !flushed) return flushed;
    while (sent < in_file) {
      off_t offset = static_cast<off_t>(sent);
      const ssize_t n = ::sendfile(target, bytes_.file_descriptor(), &offset, in_file - sent);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // the rest the ordinary way (EINVAL: no such handing over to this descriptor)
      sent += static_cast<std::uint64_t>(n);
    }
  }
  std::string buffer;
  for (std::uint64_t offset = sent; offset < in_file;) {
    // Pieces of the file's part only: the held part is written at once below.
    buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kSpoolPieceBytes, in_file - offset)));
    if (IoStatus read = bytes_.read(offset, buffer.size(), buffer.data()); !read) return read;
    offset += buffer.size();
    if (IoStatus wrote = out.write(buffer); !wrote) return wrote;
  }
  return out.write(bytes_.held());
}

}  // namespace brv::commands::datasources
