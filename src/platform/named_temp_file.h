#pragma once

// A temporary file that another program must open by name (the file an
// editor is started on). It is removed when the object goes away, and also
// when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the process while it exists:
// the handler removes it, then re-raises the signal with its previous
// disposition. A signal the process ignores stays ignored.

#include <filesystem>
#include <string_view>

#include "platform/system_error.h"

namespace brv::platform {

class NamedTempFile {
public:
  // A new empty file in `directory` named `prefix`, six random letters or
  // digits and `suffix`, created exclusively with mode 0600 (before the
  // umask). On failure ok() is false and error() says why.
  static NamedTempFile create(const std::filesystem::path& directory, std::string_view prefix,
                              std::string_view suffix);

  NamedTempFile(NamedTempFile&& other) noexcept;
  NamedTempFile& operator=(NamedTempFile&&) = delete;
  NamedTempFile(const NamedTempFile&) = delete;
  NamedTempFile& operator=(const NamedTempFile&) = delete;
  ~NamedTempFile();

  bool ok() const { return slot_ >= 0; }
  const SystemError& error() const { return error_; }
  const std::filesystem::path& path() const { return path_; }

private:
  NamedTempFile() = default;

  std::filesystem::path path_;
  int slot_ = -1;  // the signal handler's entry for the path
  SystemError error_;
};

}  // namespace brv::platform
