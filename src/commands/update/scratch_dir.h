#pragma once

#include <filesystem>

#include "error/result.h"

// The private working directory of one installation, removed with
// everything in it when the object goes away.
namespace brv::commands::update {

class ScratchDir {
public:
  // Creates ".tmp" + six random letters and digits in `parent`, mode 0700.
  static Result<ScratchDir> create(const std::filesystem::path& parent);

  ScratchDir(ScratchDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  ScratchDir& operator=(ScratchDir&&) = delete;
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir();

  const std::filesystem::path& path() const { return path_; }

private:
  explicit ScratchDir(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace brv::commands::update
