#include "commands/workers/deploy/production_dependency_dir.h"

#include <sys/stat.h>

#include <cerrno>

namespace brv::commands::workers::deploy {

Result<ProductionDependencyDir> ProductionDependencyDir::create_in(const std::filesystem::path& parent) {
  auto made = platform::TempDirectory::create(parent, "brv-deps-");
  if (!made) return CliError::io("Failed to create production dependency directory", made.error().shown_source());
  std::filesystem::path install = made->path() / "install";
  if (::mkdir(install.c_str(), 0700) != 0) {
    return CliError::io("Failed to create production dependency directory",
                        platform::SystemError::from_errno(errno).shown_source());
  }
  return ProductionDependencyDir(std::move(made).value(), std::move(install));
}

}  // namespace brv::commands::workers::deploy
