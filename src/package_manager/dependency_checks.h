#pragma once

#include <filesystem>

#include <nlohmann/json_fwd.hpp>

#include "error/result.h"
#include "package_manager/detection.h"

namespace brv::package_manager {

// Whether a package.json or lockfile document names a local or workspace
// dependency anywhere: a string (member value, array element or member
// name) beginning with "file:" or "link:" (at least 5 bytes) or with
// "workspace:" (at least 10 bytes), or an object with a "workspaces" member.
bool has_local_dependency_specs(const nlohmann::json& document);

// Whether a link below `start` (searched recursively, links never entered)
// resolves to a path outside `root`, a canonical path. Fails with the I/O
// error "Failed to write output" when a directory or entry cannot be read
// or a link cannot be resolved (a link to a missing target included).
Result<bool> has_outside_links(const std::filesystem::path& root, const std::filesystem::path& start);

// Makes sure the project's own node_modules can stand alone: it has no link
// leading out of it, and every dependency, optional dependency and peer
// dependency reachable from the project's package.json is installed inside
// it (optional ones may be missing; development dependencies are not
// followed). Used when the package manager was recognised in an ancestor of
// the project. Fails with ancestor_metadata_error, the I/O error "Failed to
// write output" when a path cannot be resolved or a package.json read, or
// the JSON error "Failed to read installed package.json".
Status check_self_contained_dependencies(const std::filesystem::path& project_dir,
                                         const PackageManagerDetection& detection);

// The user error that refuses a project whose dependencies rely on the
// package-manager metadata of an ancestor directory: it names the detected
// lockfile (else the package-manager root) and `project_dir` as given.
CliError ancestor_metadata_error(const std::filesystem::path& project_dir, const PackageManagerDetection& detection);

}  // namespace brv::package_manager
