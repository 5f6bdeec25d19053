#include "config/state_file.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "config/env.h"
#include "text/utf8.h"

namespace brv::config {

namespace {

platform::SystemError errno_error(int code) {
  return platform::SystemError{code,
                               error::ErrorSource::from_errno(code)->text()};
}

} // namespace

FileText read_text_file(const std::filesystem::path &path) {
  FileText out;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT)
      return out;
    out.status = FileText::Status::Failed;
    out.error = errno_error(errno);
    return out;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0)
      break;
    if (n < 0) {
      if (errno == EINTR)
        continue;
      out.status = FileText::Status::Failed;
      out.error = errno_error(errno);
      ::close(fd);
      out.text.clear();
      return out;
    }
    out.text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!text::is_valid_utf8(out.text)) {
    out.status = FileText::Status::Failed;
    out.error =
        platform::SystemError{EILSEQ, "stream did not contain valid UTF-8"};
    out.text.clear();
    return out;
  }
  out.status = FileText::Status::Ok;
  return out;
}

Result<std::optional<std::string>>
read_state_file(const std::filesystem::path &path,
                std::string_view read_message) {
  FileText file = read_text_file(path);
  switch (file.status) {
  case FileText::Status::Missing:
    return std::optional<std::string>();
  case FileText::Status::Failed:
    return CliError::io(std::string(read_message), file.error.source());
  case FileText::Status::Ok:
    break;
  }
  return std::optional<std::string>(std::move(file.text));
}

Status write_state_file(const std::filesystem::path &path,
                        std::string_view bytes, std::string_view write_message,
                        const platform::AtomicWriteOptions &options) {
  if (auto err = platform::write_file_atomically(path, bytes, options)) {
    return CliError::io(std::string(write_message), err->source());
  }
  return {};
}

} // namespace brv::config
