#pragma once

#include <filesystem>
#include <optional>

#include "config/env.h"
#include "error/result.h"
#include "platform/private_dirs.h"

namespace brv::config {

// The BRIVEL_HOME check that both directory look-ups run first: none when the
// variable is unset or empty, its value when it names an existing directory,
// a user error otherwise.
Result<std::optional<std::filesystem::path>> state_root_override(const Env& env);

// True when `path` names an existing directory, symbolic links followed;
// false on any error (an empty path included).
bool is_existing_dir(const std::filesystem::path& path);

// The configuration directory (config.json, workspaces.json, cache.json,
// auth.json). Not created by the look-up.
Result<std::filesystem::path> config_dir(const Env& env);

// The cache directory (pending-login.json and the caches of other modules).
// Not created by the look-up.
Result<std::filesystem::path> cache_dir(const Env& env);

// The configuration directory after creating it and its missing parents
// (mode 0700); fails with "Failed to create config directory".
Result<std::filesystem::path> ensure_config_dir(const Env& env);

// The cache directory after creating it and its missing parents (mode 0700);
// fails with "Failed to create cache directory".
Result<std::filesystem::path> ensure_cache_dir(const Env& env);

// Creates `dir` and its missing parents as private directories (mode 0700).
using platform::create_private_dirs;

}  // namespace brv::config
