#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brv::package_manager {

// The largest package.json the program reads.
inline constexpr std::size_t kMaxPackageJsonBytes = 16 * 1024 * 1024;

// The "packageManager" member of `dir`/package.json when it is a string.
// Absent when the file is missing, not a regular file, too large, not JSON,
// or has no such string member; it never fails.
std::optional<std::string> read_package_manager_field(const std::filesystem::path& dir);

// The member `key` of the "brivel" object of `dir`/package.json, trimmed of
// Unicode white space, when it is a string that is not blank. Absent in
// every other case, an unreadable or malformed file included; it never fails.
std::optional<std::string> read_package_json_brivel_field(const std::filesystem::path& dir, std::string_view key);

// The package manager a "packageManager" value names: the part before its
// first "@", or the whole value without one ("pnpm@9.1.0" names "pnpm").
std::string_view package_manager_name(std::string_view value);

}  // namespace brv::package_manager
