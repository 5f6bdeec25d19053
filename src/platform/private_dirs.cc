/*
 * Creates a directory and any missing parents, parents first, each with mode 0700. A path that
 * already names a directory, or that appears between the check and mkdir (EEXIST confirmed by
 * stat), counts as success; any other failure returns its errno.
 */
#include "platform/private_dirs.h"

#include <sys/stat.h>

#include <cerrno>

namespace brv::platform {
namespace {

bool names_a_directory(const std::filesystem::path& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int create_private_dirs(const std::filesystem::path& dir) {
  if (dir.empty() || names_a_directory(dir)) return 0;
  const std::filesystem::path parent = dir.parent_path();
  if (!parent.empty() && parent != dir) {
    if (int err = create_private_dirs(parent); err != 0) return err;
  }
  if (::mkdir(dir.c_str(), 0700) == 0) return 0;
  const int err = errno;
  if (err == EEXIST && names_a_directory(dir)) return 0;
  return err;
}

}  // namespace brv::platform
