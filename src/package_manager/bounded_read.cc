#include "package_manager/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

namespace brv::package_manager {
namespace {

FileBytes failed(error::SourcePtr source) {
  FileBytes out;
  out.error = std::move(source);
  return out;
}

error::SourcePtr too_large(std::size_t max_bytes) {
  return error::ErrorSource::make(fmt::format("file is larger than {} bytes", max_bytes));
}

// Closes the descriptor when the read ends.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

FileBytes read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (file.fd < 0) return failed(error::ErrorSource::from_errno(errno));
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return failed(error::ErrorSource::from_errno(errno));
  if (!S_ISREG(st.st_mode)) return failed(error::ErrorSource::make("not a regular file"));
  if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > max_bytes) return failed(too_large(max_bytes));

  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(file.fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed(error::ErrorSource::from_errno(errno));
    }
    // The file may have grown since fstat.
    if (bytes.size() + static_cast<std::size_t>(n) > max_bytes) return failed(too_large(max_bytes));
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  FileBytes out;
  out.bytes = std::move(bytes);
  return out;
}

}  // namespace brv::package_manager
