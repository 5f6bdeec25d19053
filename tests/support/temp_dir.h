#pragma once

#include <filesystem>
#include <string>

namespace brv::testing {

// A fresh directory under the system temp directory, removed with its contents
// when the object goes out of scope.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
  std::filesystem::path path_;
};

// Writes `contents` to `path`, creating parent directories.
void write_file(const std::filesystem::path& path, const std::string& contents);
std::string read_file(const std::filesystem::path& path);
// All of the file open as `fd`, from its first byte (its position unchanged).
std::string read_descriptor(int fd);

}  // namespace brv::testing
