#pragma once

#include <filesystem>

#include "config/env.h"
#include "package_manager/kind.h"

namespace brv::package_manager {

// Whether an executable regular file named for the kind's program is in a
// directory of `PATH` (read from `env`). Relative entries, the empty one
// included, are taken relative to `dir`. It never fails: an unset `PATH`,
// a directory that cannot be made absolute or a candidate that cannot be
// inspected count as not found.
bool package_manager_on_path(PackageManagerKind kind, const std::filesystem::path& dir, const config::Env& env);

// The kind used when a strict detection finds nothing: pnpm when it is on
// `PATH` for `dir`, npm otherwise.
PackageManagerKind default_package_manager_kind(const std::filesystem::path& dir, const config::Env& env);

}  // namespace brv::package_manager
