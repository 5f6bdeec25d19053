/*
 * Makes a staging directory: a TempDirectory holding one content subfolder, whose device and inode
 * numbers are recorded when it is made. create makes the temporary directory and hands it to
 * around; content_in_place later compares the folder now at that name against the recorded
 * numbers.
 */
#include "platform/staging_directory.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <utility>

namespace brv::platform {

Expected<StagingDirectory, SystemError> StagingDirectory::create(const std::filesystem::path& parent,
                                                                 std::string_view prefix,
                                                                 std::string_view content_name, mode_t content_mode) {
  auto made = TempDirectory::create(parent, prefix);
  if (!made) return made.error();
  // If around fails, the moved-in TempDirectory is destroyed there, which removes it.
  return around(std::move(made).value(), content_name, content_mode);
}

Expected<StagingDirectory, SystemError> StagingDirectory::around(TempDirectory dir, std::string_view content_name,
                                                                 mode_t content_mode) {
  std::filesystem::path content = dir.path() / std::string(content_name);
  if (::mkdir(content.c_str(), content_mode) != 0) return SystemError::from_errno(errno);
  struct stat st {};
  // lstat does not follow a symlink, so the numbers recorded are those of whatever entry now has
  // the name.
  if (::lstat(content.c_str(), &st) != 0) return SystemError::from_errno(errno);
  return StagingDirectory(std::move(dir), std::move(content), st.st_dev, st.st_ino);
}

bool StagingDirectory::content_in_place() const {
  struct stat st {};
  // Device and inode must both match: a folder with the same name on another device, or a
  // different inode, counts as replaced.
  return ::lstat(content_.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == device_ && st.st_ino == inode_;
}

}  // namespace brv::platform
