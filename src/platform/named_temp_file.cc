/*
 * Makes a uniquely named file with mkostemps and closes the descriptor at once, so only the name
 * is kept for another program. The name is then registered with the signal cleanup table. slot_
 * holds that registration and also serves as the ok flag. A move hands the slot over, so exactly
 * one object removes the file.
 */
#include "platform/named_temp_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/signal_cleanup.h"

namespace brv::platform {

NamedTempFile NamedTempFile::create(const std::filesystem::path& directory, std::string_view prefix,
                                    std::string_view suffix) {
  NamedTempFile file;
  std::string name = (directory / (std::string(prefix) + "XXXXXX" + std::string(suffix))).string();
  // The suffix length tells mkostemps where the XXXXXX placeholder ends.
  const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);  // exclusive, 0600
  if (fd < 0) {
    file.error_ = SystemError::from_errno(errno);
    return file;
  }
  ::close(fd);
  file.slot_ = remove_on_signal(name, SignalCleanupKind::File);
  if (file.slot_ < 0) {
    // errno is saved first because unlink may overwrite it.
    const int code = errno;
    ::unlink(name.c_str());
    file.error_ = SystemError::from_errno(code);
    return file;
  }
  file.path_ = std::move(name);
  return file;
}

NamedTempFile::NamedTempFile(NamedTempFile&& other) noexcept
    : path_(std::move(other.path_)), slot_(other.slot_), error_(std::move(other.error_)) {
  // The moved-from object gets -1, so its destructor does nothing.
  other.slot_ = -1;
}

NamedTempFile::~NamedTempFile() {
  if (slot_ < 0) return;
  // Removed before it is withdrawn, so no moment exists when a signal
  // would leave it behind.
  ::unlink(path_.c_str());
  keep_on_signal(slot_);
}

}  // namespace brv::platform
