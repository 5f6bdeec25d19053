#pragma once

#include <string_view>

namespace brv::package_manager {

// The Node package managers the program runs.
enum class PackageManagerKind { Npm, Pnpm };

// The kind's program name, also its name in messages: "npm" or "pnpm".
std::string_view program_name(PackageManagerKind kind);

}  // namespace brv::package_manager
