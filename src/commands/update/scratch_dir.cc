#include "commands/update/scratch_dir.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace brv::commands::update {

Result<ScratchDir> ScratchDir::create(const std::filesystem::path& parent) {
  std::string pattern = (parent / ".tmpXXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    return CliError::io("Failed to create temporary directory", error::ErrorSource::from_errno(errno));
  }
  return ScratchDir(std::filesystem::path(buffer.data()));
}

ScratchDir::~ScratchDir() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace brv::commands::update
