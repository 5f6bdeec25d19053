#include "platform/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include <fmt/format.h>

#include "platform/unique_fd.h"
#include "text/utf8.h"

namespace brv::platform {
namespace {

FileRead failed(SystemError error) {
  FileRead out;
  out.status = FileRead::Status::Failed;
  out.error = std::move(error);
  return out;
}

FileRead failed_errno(int code) { return failed(SystemError::from_errno(code)); }

}  // namespace

std::string too_large_text(std::size_t max_bytes) { return fmt::format("file is larger than {} bytes", max_bytes); }

FileRead read_file(const std::filesystem::path& path, std::size_t max_bytes) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.valid()) {
    if (errno == ENOENT) return FileRead{};
    return failed_errno(errno);
  }
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return failed_errno(errno);
  if (!S_ISREG(st.st_mode)) return failed(SystemError{EINVAL, std::string(kNotRegularFile)});
  if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
    return failed(SystemError{EFBIG, too_large_text(max_bytes)});
  }

  FileRead out;
  try {
    out.content.reserve(static_cast<std::size_t>(st.st_size));
  } catch (const std::bad_alloc&) {
    return failed_errno(ENOMEM);
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(file.get(), buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed_errno(errno);
    }
    // The file may have grown since fstat.
    if (out.content.size() + static_cast<std::size_t>(n) > max_bytes) {
      return failed(SystemError{EFBIG, too_large_text(max_bytes)});
    }
    out.content.append(buf, static_cast<std::size_t>(n));
  }
  out.status = FileRead::Status::Ok;
  return out;
}

FileRead read_text(const std::filesystem::path& path, std::size_t max_bytes) {
  FileRead out = read_file(path, max_bytes);
  if (out.ok() && !text::is_valid_utf8(out.content)) {
    return failed(SystemError{EILSEQ, "stream did not contain valid UTF-8"});
  }
  return out;
}

}  // namespace brv::platform
