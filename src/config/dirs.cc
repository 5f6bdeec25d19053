/*
 * Finds the config and cache directories. A usable BRIVEL_HOME takes priority; after it come
 * per-variable fallbacks that differ between the two. The ensure_ variants add the creation of
 * private directories on top of those look-ups.
 */
#include "config/dirs.h"

#include <cerrno>
#include <string>

#include <sys/stat.h>

namespace brv::config {
namespace fs = std::filesystem;

Result<std::optional<fs::path>> state_root_override(const Env& env) {
  auto home = env_var_non_empty(env, "BRIVEL_HOME");
  if (!home) return std::optional<fs::path>();
  // A value that names a regular file or a missing path is an error; it never falls back to the
  // defaults.
  if (is_existing_dir(*home)) return std::optional<fs::path>(fs::path(*home));
  return error::user_error_with_hint(
      "BRIVEL_HOME is set but does not point to an existing directory",
      "Create the directory first, or unset BRIVEL_HOME to use the default config/cache locations.");
}

bool is_existing_dir(const fs::path& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a directory counts as one.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode);
}

Result<fs::path> config_dir(const Env& env) {
  BRV_TRY(auto root, state_root_override(env));
  if (root) return *root;
  // An empty or missing XDG_CONFIG_HOME fails is_existing_dir and moves on to the next option.
  if (auto xdg = env_var_unicode(env, "XDG_CONFIG_HOME"); xdg && is_existing_dir(*xdg)) {
    return fs::path(*xdg) / "brivel";
  }
  if (auto appdata = env_var_unicode(env, "APPDATA"); appdata && is_existing_dir(*appdata)) {
    return fs::path(*appdata) / "brivel";
  }
  // With HOME=/h: /h/.config/brivel when /h/.config exists, else /h/.brivel when /h exists.
  if (auto home = env_var_unicode(env, "HOME")) {
    fs::path dot_config(*home + "/.config");
    if (is_existing_dir(dot_config)) return dot_config / "brivel";
    if (is_existing_dir(*home)) return fs::path(*home) / ".brivel";
  }
  return error::user_error_with_hint("Could not determine config directory",
                                     "Set BRIVEL_HOME, XDG_CONFIG_HOME, or APPDATA to a valid directory.");
}

Result<fs::path> cache_dir(const Env& env) {
  BRV_TRY(auto root, state_root_override(env));
  // BRIVEL_HOME=/b puts the cache in /b/cache, while config_dir uses /b itself.
  if (root) return *root / "cache";
  // Unlike XDG_CONFIG_HOME, this value is used without checking that the directory exists.
  if (auto xdg = env_var_non_empty(env, "XDG_CACHE_HOME")) return fs::path(*xdg) / "brivel";
  // HOME itself must exist; its .cache folder need not.
  if (auto home = env_var_unicode(env, "HOME"); home && is_existing_dir(*home)) {
    return fs::path(*home) / ".cache" / "brivel";
  }
  return error::user_error_with_hint("Could not determine cache directory",
                                     "Set BRIVEL_HOME or XDG_CACHE_HOME to a valid directory.");
}

Result<fs::path> ensure_config_dir(const Env& env) {
  BRV_TRY(auto dir, config_dir(env));
  // create_private_dirs reports 0 on success, else an errno value, which is passed on as the
  // error's source.
  if (int err = create_private_dirs(dir); err != 0) {
    return CliError::io("Failed to create config directory", error::ErrorSource::from_errno(err));
  }
  return dir;
}

Result<fs::path> ensure_cache_dir(const Env& env) {
  BRV_TRY(auto dir, cache_dir(env));
  if (int err = create_private_dirs(dir); err != 0) {
    return CliError::io("Failed to create cache directory", error::ErrorSource::from_errno(err));
  }
  return dir;
}

}  // namespace brv::config
