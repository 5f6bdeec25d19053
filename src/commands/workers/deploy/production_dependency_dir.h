#pragma once

#include <filesystem>

#include "error/result.h"

// The private directory in which a clean production install runs: new,
// empty, mode 0700, in the run's temporary directory, and removed with
// everything in it when the object goes away, whatever ended its use.
namespace brv::commands::workers::deploy {

class ProductionDependencyDir {
public:
  // Creates "brv-deps-XXXXXX" (random letters) in `parent`, the run's
  // temporary directory. Failure: the I/O error "Failed to create
  // production dependency directory".
  static Result<ProductionDependencyDir> create_in(const std::filesystem::path& parent);

  ProductionDependencyDir(ProductionDependencyDir&& other) noexcept;
  ProductionDependencyDir& operator=(ProductionDependencyDir&& other) noexcept;
  ProductionDependencyDir(const ProductionDependencyDir&) = delete;
  ProductionDependencyDir& operator=(const ProductionDependencyDir&) = delete;
  // Removes the directory recursively; removal errors are ignored.
  ~ProductionDependencyDir();

  const std::filesystem::path& path() const { return path_; }

private:
  explicit ProductionDependencyDir(std::filesystem::path path) : path_(std::move(path)) {}
  void remove();

  std::filesystem::path path_;
};

}  // namespace brv::commands::workers::deploy
