#pragma once

#include <span>
#include <string_view>

#include "package_manager/kind.h"

// The files through which a package manager is configured and pinned, as a
// local build handles them: scanned for local dependencies and copied into
// a clean install.
namespace brv::package_manager {

// The package-manager files of `kind`, in order:
//   npm:  npm-shrinkwrap.json, package-lock.json, .npmrc
//   pnpm: pnpm-lock.yaml, pnpm-workspace.yaml, .npmrc, .pnpmfile.cjs
// Every one of them is copied for a clean install.
std::span<const std::string_view> package_manager_files(package_manager::PackageManagerKind kind);

// Whether a package-manager file is scanned for local dependencies: its name
// ends in ".json" or is "pnpm-lock.yaml".
bool is_scanned_package_manager_file(std::string_view name);

// The lockfiles a production bundle carries from the dependency directory,
// in archive order: package-lock.json, npm-shrinkwrap.json, pnpm-lock.yaml.
std::span<const std::string_view> bundled_lockfiles();

}  // namespace brv::package_manager
