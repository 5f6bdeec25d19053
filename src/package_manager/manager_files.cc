/*
 * Holds fixed lists of package-manager file names in static arrays and hands them out as spans
 * over that storage.
 */
#include "package_manager/manager_files.h"

#include <array>

namespace brv::package_manager {
namespace {

constexpr std::array<std::string_view, 3> kNpmFiles = {"npm-shrinkwrap.json", "package-lock.json", ".npmrc"};
constexpr std::array<std::string_view, 4> kPnpmFiles = {"pnpm-lock.yaml", "pnpm-workspace.yaml", ".npmrc",
                                                        ".pnpmfile.cjs"};
constexpr std::array<std::string_view, 3> kBundledLockfiles = {"package-lock.json", "npm-shrinkwrap.json",
                                                               "pnpm-lock.yaml"};

}  // namespace

std::span<const std::string_view> package_manager_files(package_manager::PackageManagerKind kind) {
  switch (kind) {
    case package_manager::PackageManagerKind::Pnpm:
      return kPnpmFiles;
    case package_manager::PackageManagerKind::Npm:
      break;
  }
  // Every kind other than pnpm gets the npm list.
  return kNpmFiles;
}

bool is_scanned_package_manager_file(std::string_view name) {
  // Matches package-lock.json and npm-shrinkwrap.json by suffix; .npmrc, pnpm-workspace.yaml and
  // .pnpmfile.cjs are not scanned.
  return name.ends_with(".json") || name == "pnpm-lock.yaml";
}

std::span<const std::string_view> bundled_lockfiles() { return kBundledLockfiles; }

}  // namespace brv::package_manager
