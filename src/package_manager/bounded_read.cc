/*
 * Turns a bounded platform read into FileBytes, reporting a missing file as the ENOENT system
 * error so that callers see one error form for every failure.
 */
#include "package_manager/bounded_read.h"

#include <cerrno>

#include "platform/file_read.h"

namespace brv::package_manager {

FileBytes read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
  platform::FileRead file = platform::read_file(path, max_bytes);
  FileBytes out;
  switch (file.status) {
    case platform::FileRead::Status::Ok:
      out.bytes = std::move(file.content);
      break;
    case platform::FileRead::Status::Missing:
      out.error = platform::SystemError::from_errno(ENOENT).source();
      break;
    case platform::FileRead::Status::Failed:
      out.error = file.error.source();
      break;
  }
  return out;
}

}  // namespace brv::package_manager
