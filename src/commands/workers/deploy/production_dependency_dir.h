#pragma once

#include <filesystem>

#include "error/result.h"
#include "platform/temp_directory.h"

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
  // of that name stays). The directory holds brv's mark file beside what
  // the install puts in it; the bundle takes only the lockfiles and
  // node_modules from it. Failure: the I/O error "Failed to create
  // production dependency directory", its system cause shown.
  static Result<ProductionDependencyDir> create_in(const std::filesystem::path& parent);

  const std::filesystem::path& path() const { return dir_.path(); }

private:
  explicit ProductionDependencyDir(platform::TempDirectory dir) : dir_(std::move(dir)) {}

  platform::TempDirectory dir_;
};

}  // namespace brv::commands::workers::deploy
