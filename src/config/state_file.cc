#include "config/state_file.h"

#include <cerrno>

namespace brv::config {

FileText read_text_file(const std::filesystem::path& path) {
  return platform::read_text(path, platform::kMaxStateFileBytes);
}

Result<std::optional<std::string>> read_state_file(const std::filesystem::path& path, std::string_view read_message) {
  FileText file = read_text_file(path);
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
  if (auto err = platform::write_file_atomically(path, bytes, options)) {
    // A link refused (or a loop of links) is explained at once.
    if (err->code == ELOOP) return CliError::io_with_hint(std::string(write_message), err->text, err->source());
    return CliError::io(std::string(write_message), err->source());
  }
  return {};
}

}  // namespace brv::config
