#pragma once

#include <filesystem>

#include "error/result.h"
#include "platform/staging_directory.h"

// The private directory in which a clean production install runs: new,
// empty, mode 0700, in the run's temporary directory, and removed with
// everything in it when the object goes away, whatever ended its use, or
// when a signal ends the run.
namespace brv::commands::workers::deploy {

class ProductionDependencyDir {
public:
  // Creates "brv-deps-XXXXXX" (random letters) in `parent`, the run's
  // temporary directory, after sweeping the ones there that deploys which
  // are gone left behind (those carrying brv's mark: a user's own directory
  // of that name stays), and in it the empty directory "install", where the
  // install runs: brv's mark stays beside it, so the package manager sees
  // only what is staged. Failure: the I/O error "Failed to create
  // production dependency directory", its system cause shown.
  static Result<ProductionDependencyDir> create_in(const std::filesystem::path& parent);

  // The directory the install runs in, "<parent>/brv-deps-XXXXXX/install".
  const std::filesystem::path& path() const { return dir_.content(); }

  // Fails unless the install directory is still the one made: a bundle
  // packed from one removed meanwhile would ship without its dependencies.
  //   I/O "The production dependency directory <path> was removed while the deploy ran"
  Status check_in_place() const;

private:
  explicit ProductionDependencyDir(platform::StagingDirectory dir) : dir_(std::move(dir)) {}

  platform::StagingDirectory dir_;
};

}  // namespace brv::commands::workers::deploy
