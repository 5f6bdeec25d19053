/*
 * Adapts platform file reads and atomic writes to the Result and Status types used for state
 * files. A missing file becomes an empty optional, and any failure becomes an I/O error that
 * carries the system error as its source.
 */
#include "config/state_file.h"

#include <cerrno>

namespace brv::config {

FileText read_text_file(const std::filesystem::path& path) {
  return platform::read_text(path, platform::kMaxStateFileBytes);
}

Result<std::optional<std::string>> read_state_file(const std::filesystem::path& path, std::string_view read_message) {
  FileText file = read_text_file(path);
  // Missing is handled apart from Ok, so callers can tell an absent file from an empty one.
  switch (file.status) {
    case FileText::Status::Missing:
      return std::optional<std::string>();
    case FileText::Status::Failed:
      return CliError::io(std::string(read_message), file.error.source());
    case FileText::Status::Ok:
      break;
  }
  return std::optional<std::string>(std::move(file.content));
}

Status write_state_file(const std::filesystem::path& path, std::string_view bytes, std::string_view write_message,
                        const platform::AtomicWriteOptions& options) {
  if (auto err = platform::write_file_atomically(path, bytes, options)) return state_write_error(write_message, *err);
  return {};
}

CliError state_write_error(std::string_view write_message, const platform::SystemError& failure) {
  // Only ELOOP gets a hint, built from failure.text; every other code gives the plain I/O error.
  if (failure.code == ELOOP) return CliError::io_with_hint(std::string(write_message), failure.text, failure.source());
  return CliError::io(std::string(write_message), failure.source());
}

}  // namespace brv::config
