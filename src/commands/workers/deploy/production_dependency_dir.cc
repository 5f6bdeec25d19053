/*
 * Creates the private install directory by handing the work to a staging directory and turns its
 * failure into a CLI I/O error. check_in_place later confirms that the staged content is still the
 * directory that was made.
 */
#include "commands/workers/deploy/production_dependency_dir.h"

#include <cerrno>

#include <fmt/format.h>

namespace brv::commands::workers::deploy {

Result<ProductionDependencyDir> ProductionDependencyDir::create_in(const std::filesystem::path& parent) {
  auto made = platform::StagingDirectory::create(parent, "brv-deps-", "install", 0700);
  if (!made) return CliError::io("Failed to create production dependency directory", made.error().shown_source());
  return ProductionDependencyDir(std::move(made).value());
}

Status ProductionDependencyDir::check_in_place() const {
  if (dir_.content_in_place()) return {};
  // The cause is given as ENOENT because content_in_place returns only a boolean, so the error
  // reads as a missing directory.
  return CliError::io(fmt::format("The production dependency directory {} was removed while the deploy ran",
                                  path().string()),
                      error::ErrorSource::from_errno(ENOENT));
}

}  // namespace brv::commands::workers::deploy
