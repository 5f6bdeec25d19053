#include "commands/workers/deploy/production_dependency_dir.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "package_manager/fs_helpers.h"

namespace brv::commands::workers::deploy {
namespace fs = std::filesystem;

namespace {

constexpr const char* kCreateFailed = "Failed to create production dependency directory";

}  // namespace

Result<ProductionDependencyDir> ProductionDependencyDir::create_in(const fs::path& parent) {
  std::string name = (parent / "brv-deps-XXXXXX").string();
  if (::mkdtemp(name.data()) == nullptr) {  // exclusive, mode 0700
    return CliError::io(kCreateFailed, error::ErrorSource::from_errno(errno));
  }
  return ProductionDependencyDir(fs::path(name));
}

ProductionDependencyDir::ProductionDependencyDir(ProductionDependencyDir&& other) noexcept
    : path_(std::move(other.path_)) {
  other.path_.clear();
}

ProductionDependencyDir& ProductionDependencyDir::operator=(ProductionDependencyDir&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

ProductionDependencyDir::~ProductionDependencyDir() { remove(); }

void ProductionDependencyDir::remove() {
  if (path_.empty()) return;
  std::error_code ec;
  fs::remove_all(path_, ec);  // links are removed, never followed
  if (ec) {
    // A package may leave directories without write permission: open them
    // up (links are not followed) and try once more.
    std::error_code ignored;
    ::chmod(path_.c_str(), S_IRWXU);
    for (fs::recursive_directory_iterator it(path_, ignored), end; !ignored && it != end; it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) ::chmod(it->path().c_str(), S_IRWXU);
    }
    fs::remove_all(path_, ignored);
  }
  path_.clear();
}

}  // namespace brv::commands::workers::deploy
