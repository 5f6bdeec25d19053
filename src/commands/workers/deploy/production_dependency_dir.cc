#include "commands/workers/deploy/production_dependency_dir.h"

namespace brv::commands::workers::deploy {

Result<ProductionDependencyDir> ProductionDependencyDir::create_in(const std::filesystem::path& parent) {
  auto made = platform::StagingDirectory::create(parent, "brv-deps-", "install", 0700);
  if (!made) return CliError::io("Failed to create production dependency directory", made.error().shown_source());
  return ProductionDependencyDir(std::move(made).value());
}

}  // namespace brv::commands::workers::deploy
