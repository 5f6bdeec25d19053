/*
 * Decides whether the running copy was installed by a package manager. It first looks for
 * "node_modules" in the executable's path. Failing that, it asks `which brv` and tests whether the
 * path printed is a symbolic link.
 */
#include "commands/update/package_manager.h"

#include <sys/stat.h>

#include <string>

#include "ids/id_text.h"
#include "platform/spawn.h"
#include "text/utf8.h"

namespace brv::commands::update {

bool installed_by_package_manager(const std::optional<std::filesystem::path>& executable) {
  // The UTF-8 check limits the substring test to paths whose bytes read as text; any other path
  // falls through to the `which` test.
  if (executable && text::is_valid_utf8(executable->native()) &&
      executable->native().find("node_modules") != std::string::npos) {
    return true;
  }
  platform::SpawnOptions options;
  options.argv = {"which", "brv"};
  options.stdin_mode = platform::Stdio::Null;
  options.stdout_mode = platform::Stdio::Pipe;
  options.stderr_mode = platform::Stdio::Null;
  auto ran = platform::run(std::move(options));
  // A `which` that fails or never starts counts as no package manager.
  if (!ran || !ran->started()) return false;
  const std::string path(ids::trim_white_space(text::to_utf8_lossy(ran->stdout_text)));
  if (path.empty()) return false;
  struct stat info {};
  // lstat does not follow the link, so a link shows as a link.
  if (::lstat(path.c_str(), &info) != 0) return false;
  return S_ISLNK(info.st_mode);
}

}  // namespace brv::commands::update
