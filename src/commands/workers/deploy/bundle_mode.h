#pragma once

#include <filesystem>
#include <optional>

#include "error/result.h"
#include "package_manager/detection.h"
#include "package_manager/kind.h"

// Which node_modules a production bundle carries.
namespace brv::commands::workers::deploy {

// The package manager of a project as a local build uses it: a strict
// detection, or, when that finds nothing, pnpm when it is on PATH and npm
// otherwise, with no root and no lockfile.
struct ProjectPackageManager {
  package_manager::PackageManagerKind kind = package_manager::PackageManagerKind::Npm;
  std::optional<package_manager::PackageManagerDetection> detection;
};

enum class BundleMode {
  // The project's own node_modules, development dependencies included.
  ExistingDependencies,
  // Production dependencies installed afresh in a private directory.
  CleanInstall,
};

struct BundleModeDecision {
  BundleMode mode = BundleMode::CleanInstall;
  // The package manager was recognised in an ancestor of the project, whose
  // node_modules must then be shown to stand alone.
  bool ancestor = false;
};

// The largest package-manager file (lockfile, workspace file) scanned.
inline constexpr std::size_t kMaxLockfileBytes = 128 * 1024 * 1024;

// Decides the bundle mode of the project in `project_dir`, at the first rule
// that applies: the package manager was recognised above the project
// (existing, ancestor); package.json or a scanned package-manager file names
// a local or workspace dependency (existing; the files are read in order and
// the scan stops at the first hit); node_modules holds a link leading out of
// it (existing); otherwise a clean install.
//
// Errors: "Failed to write output" (project or node_modules not canonical,
// and the errors of has_outside_links); "Failed to read <file name>" (I/O);
// "Failed to parse <file name>: <parse error>" (user error, YAML);
// "Failed to parse <file name>" (JSON error).
Result<BundleModeDecision> decide_bundle_mode(const std::filesystem::path& project_dir,
                                              const ProjectPackageManager& package_manager);

// Whether the file `name` in `project_dir` names a local or workspace
// dependency. A file that is not there names none. Errors as above.
Result<bool> file_has_local_dependency_specs(const std::filesystem::path& project_dir, std::string_view name);

}  // namespace brv::commands::workers::deploy
