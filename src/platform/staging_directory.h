#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "error/expected.h"
#include "platform/system_error.h"
#include "platform/temp_directory.h"

// A marked temporary directory with one subfolder, the content, where what
// is staged is put: "<parent>/<prefix>XXXXXX/<content name>". The mark and
// the staged content never meet, so nothing staged can be taken for the
// mark or collide with it. The content leaves by a rename of the subfolder
// (or of what is in it); the directory stays marked until it is removed,
// so a run killed at any moment leaves a directory the next run of the
// same prefix sweeps (see TempDirectory).
namespace brv::platform {

class StagingDirectory {
public:
  // The temporary directory (TempDirectory::create) and, in it, the empty
  // content folder made with `content_mode` (before the umask), or the
  // system error of either.
  static Expected<StagingDirectory, SystemError> create(const std::filesystem::path& parent, std::string_view prefix,
                                                        std::string_view content_name, mode_t content_mode);
  // The same around a temporary directory already made, for a caller that
  // tells the two failures apart; the directory goes when this fails.
  static Expected<StagingDirectory, SystemError> around(TempDirectory dir, std::string_view content_name,
                                                        mode_t content_mode);

  // The marked directory.
  const std::filesystem::path& path() const { return dir_.path(); }
  // The folder that holds what is staged.
  const std::filesystem::path& content() const { return content_; }

  // Whether the content folder is still the one made, under its name: not
  // removed (or replaced) by anything else since, such as a sweep of another
  // run that could not tell this one from a leftover.
  bool content_in_place() const;

private:
  StagingDirectory(TempDirectory dir, std::filesystem::path content, dev_t device, ino_t inode)
      : dir_(std::move(dir)), content_(std::move(content)), device_(device), inode_(inode) {}

  TempDirectory dir_;
  std::filesystem::path content_;
  dev_t device_ = 0;  // the content folder's numbers when it was made
  ino_t inode_ = 0;
};

}  // namespace brv::platform
