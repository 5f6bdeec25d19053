/*
 * Decides whether a package manager's program is reachable through a given PATH, and chooses pnpm
 * as the default only when it is.
 */
#include "package_manager/on_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

namespace brv::package_manager {

namespace fs = std::filesystem;

bool package_manager_on_path(PackageManagerKind kind, const fs::path& dir, const config::Env& env) {
  std::error_code ec;
  const fs::path base = fs::absolute(dir, ec);
  if (ec) return false;
  // PATH comes from `env`, not from this process's environment.
  const std::optional<std::string> path_value = env.raw("PATH");
  if (!path_value) return false;

  const std::string_view program = program_name(kind);
  std::string_view rest = *path_value;
  for (;;) {
    const std::size_t colon = rest.find(':');
    // "/usr/bin:" yields an empty last entry, which becomes `base` itself.
    const fs::path entry(std::string(rest.substr(0, colon)));
    const fs::path candidate = (entry.is_absolute() ? entry : base / entry) / program;
    struct stat st {};
    // The file must be a regular file that access reports as executable.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      return true;
    }
    // npos means the last entry has just been tried.
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return false;
}

PackageManagerKind default_package_manager_kind(const fs::path& dir, const config::Env& env) {
  return package_manager_on_path(PackageManagerKind::Pnpm, dir, env) ? PackageManagerKind::Pnpm
                                                                     : PackageManagerKind::Npm;
}

}  // namespace brv::package_manager
