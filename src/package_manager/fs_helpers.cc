/*
 * Shared file-system helpers: converting error codes, testing existence, and checking
 * component-wise containment.
 */
#include "package_manager/fs_helpers.h"

#include <sys/stat.h>

#include <algorithm>

namespace brv::package_manager {

error::SourcePtr error_source(const std::error_code& code) {
  // These categories carry errno values; other categories keep only their message.
  if (code.category() == std::system_category() || code.category() == std::generic_category()) {
    return error::ErrorSource::from_errno(code.value());
  }
  return error::ErrorSource::make(code.message());
}

bool path_exists(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Comparing by component means /p/app-old is not within /p/app; an empty `base` contains
// everything.
bool is_within(const std::filesystem::path& path, const std::filesystem::path& base) {
  auto p = path.begin();
  for (auto b = base.begin(); b != base.end(); ++b, ++p) {
    if (p == path.end() || *p != *b) return false;
  }
  return true;
}

}  // namespace brv::package_manager
