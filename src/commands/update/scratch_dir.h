#pragma once

#include <filesystem>

#include "commands/update/update_leftovers.h"
#include "error/result.h"

// The private working directory of one installation, removed with
// everything in it when the object goes away. While it exists it holds the
// lock of its marker file, so that a later update can tell it from the
// directory of an update that was killed (see update_leftovers.h).
namespace brv::commands::update {

class ScratchDir {
public:
  // Creates ".tmp" + six random letters and digits in `parent`, mode 0700,
  // with its locked marker file.
  static Result<ScratchDir> create(const std::filesystem::path& parent);

  ScratchDir(ScratchDir&& other) noexcept : path_(std::move(other.path_)), lock_(std::move(other.lock_)) {
    other.path_.clear();
  }
  ScratchDir& operator=(ScratchDir&&) = delete;
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir();

  const std::filesystem::path& path() const { return path_; }

private:
  ScratchDir(std::filesystem::path path, UpdateLock lock) : path_(std::move(path)), lock_(std::move(lock)) {}
  std::filesystem::path path_;
  UpdateLock lock_;
};

}  // namespace brv::commands::update
