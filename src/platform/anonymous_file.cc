#include "platform/anonymous_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace brv::platform {

AnonymousFile create_anonymous_file(const std::filesystem::path& directory) {
  AnonymousFile file;
  file.fd = UniqueFd(::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (file.fd.valid()) return file;
  // Only a file system without O_TMPFILE falls back; other failures (a
  // missing directory, no permission) are the answer.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    file.error = SystemError::from_errno(errno);
    return file;
  }
  std::string name = (directory / ".brv-XXXXXX").string();
  file.fd = UniqueFd(::mkostemp(name.data(), O_CLOEXEC));  // exclusive, mode 0600
  if (!file.fd.valid()) {
    file.error = SystemError::from_errno(errno);
    return file;
  }
  ::unlink(name.c_str());
  return file;
}

}  // namespace brv::platform
