#pragma once

#include <filesystem>
#include <optional>

#include "error/result.h"
#include "package_manager/kind.h"

namespace brv::package_manager {

// Where and how a project's package manager was recognised.
struct PackageManagerDetection {
  // The directory in which it was recognised: the canonical project
  // directory or one of its ancestors.
  std::filesystem::path root;
  // The lockfile found in `root`; absent when an unsupported lockfile or the
  // "packageManager" field decided.
  std::optional<std::filesystem::path> lockfile;
  PackageManagerKind kind = PackageManagerKind::Npm;
};

// Strict: the lockfile of another package manager, or a "packageManager"
// field naming one, is an error. Lenient: such a project counts as npm.
enum class Strictness { Strict, Lenient };

// Finds the package manager of the project in `dir` from its lockfiles and
// the "packageManager" field of package.json, looking in `dir` and its
// ancestors up to the first one that holds ".git" (else up to the root).
// A lockfile anywhere on the way wins over any field; the nearest lockfile
// wins; within one directory "pnpm-lock.yaml", then "npm-shrinkwrap.json",
// then "package-lock.json", then the unsupported "bun.lock", "bun.lockb",
// "yarn.lock". Nothing found: std::nullopt.
//
// Errors: the I/O error "Failed to write output" when `dir` cannot be made
// canonical or an unsupported lockfile cannot be tested for; "Failed to
// inspect <name>" when a lockfile cannot be inspected; the user error
// "<name> must be a file." for a lockfile that is not a regular file; in
// strict mode the user errors "Unsupported package-manager lockfile
// '<name>'." and "Unsupported package manager '<value>'." with their hints.
Result<std::optional<PackageManagerDetection>> detect_package_manager(const std::filesystem::path& dir,
                                                                      Strictness strictness);

// The kind of a lenient detection; npm when nothing is found.
Result<PackageManagerKind> detect_package_manager_kind(const std::filesystem::path& dir);

// Whether the package manager was recognised above the project: true when
// `root` is given and is not the canonical `project_dir`. Fails with the
// I/O error "Failed to write output" when `project_dir` cannot be made
// canonical.
Result<bool> detected_outside_project(const std::optional<std::filesystem::path>& root,
                                      const std::filesystem::path& project_dir);

}  // namespace brv::package_manager
