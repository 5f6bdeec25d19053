#include "platform/file_read.h"

#include <fcntl.h>
#include <poll.h>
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

// Appends what is left of `fd` to `out`, failing with `too_large` past
// `max_bytes` in all.
FileRead read_rest(int fd, std::size_t max_bytes, const std::string& too_large, FileRead out) {
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed_errno(errno);
    }
    if (out.content.size() + static_cast<std::size_t>(n) > max_bytes) return failed(SystemError{EFBIG, too_large});
    out.content.append(buf, static_cast<std::size_t>(n));
  }
  out.status = FileRead::Status::Ok;
  return out;
}

FileRead checked_utf8(FileRead out) {
  if (out.ok() && !text::is_valid_utf8(out.content)) {
    return failed(SystemError{EILSEQ, "stream did not contain valid UTF-8"});
  }
  return out;
}

}  // namespace

error::SourcePtr FileRead::failure() const {
  switch (status) {
    case Status::Ok:
      return nullptr;
    case Status::Missing:
      return SystemError::from_errno(ENOENT).source();
    case Status::Failed:
      break;
  }
  return error.source();
}

std::string too_large_text(std::size_t max_bytes) { return fmt::format("file is larger than {} bytes", max_bytes); }

namespace {

enum class FileOrigin { Found, Named };

// The whole regular file open as `fd`, whose metadata is `st`.
FileRead read_open_regular_file(int fd, const struct stat& st, std::size_t max_bytes) {
  if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
    return failed(SystemError{EFBIG, too_large_text(max_bytes)});
  }
  FileRead out;
  try {
    out.content.reserve(static_cast<std::size_t>(st.st_size));
  } catch (const std::bad_alloc&) {
    return failed_errno(ENOMEM);
  }
  // The file may have grown since fstat.
  return read_rest(fd, max_bytes, too_large_text(max_bytes), std::move(out));
}

// Waits until the FIFO open for reading at `fd` holds bytes or a writer has
// come and gone since it was opened; 0, else the errno of the wait.
int wait_for_fifo_writer(int fd) {
  pollfd entry{fd, POLLIN, 0};
  while (::poll(&entry, 1, -1) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

FileRead read_file_of_origin(const std::filesystem::path& path, std::size_t max_bytes, FileOrigin origin) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer before its type is known.
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.valid()) {
    if (errno == ENOENT) return FileRead{};
    return failed_errno(errno);
  }
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return failed_errno(errno);
  if (S_ISREG(st.st_mode)) return read_open_regular_file(file.get(), st, max_bytes);
  if (origin == FileOrigin::Named) {
    if (S_ISDIR(st.st_mode)) return failed_errno(EISDIR);
    if (S_ISFIFO(st.st_mode)) {
      // A reader that came before the writer would see the end at once:
      // wait for the writer's bytes, or its leaving, on this descriptor.
      // Opening the FIFO again instead would wait forever for a writer that
      // came, wrote and left while only this descriptor was open.
      if (int err = wait_for_fifo_writer(file.get()); err != 0) return failed_errno(err);
    }
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
      const int flags = ::fcntl(file.get(), F_GETFL);
      if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return failed_errno(errno);
      return read_rest(file.get(), max_bytes, too_large_text(max_bytes), FileRead{});
    }
  }
  return failed(SystemError{EINVAL, std::string(kNotRegularFile)});
}

}  // namespace

FileRead read_file(const std::filesystem::path& path, std::size_t max_bytes) {
  return read_file_of_origin(path, max_bytes, FileOrigin::Found);
}

FileRead read_named_file(const std::filesystem::path& path, std::size_t max_bytes) {
  return read_file_of_origin(path, max_bytes, FileOrigin::Named);
}

FileRead read_named_text(const std::filesystem::path& path, std::size_t max_bytes) {
  return checked_utf8(read_named_file(path, max_bytes));
}

FileRead read_text(const std::filesystem::path& path, std::size_t max_bytes) {
  return checked_utf8(read_file(path, max_bytes));
}

FileRead read_stream_text(int fd, std::size_t max_bytes) {
  return checked_utf8(read_rest(fd, max_bytes, fmt::format("input is larger than {} bytes", max_bytes), FileRead{}));
}

}  // namespace brv::platform
