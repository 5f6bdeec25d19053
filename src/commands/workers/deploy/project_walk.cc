/*
 * Lists the files of a project tree as "/"-separated paths relative to the project root, using a
 * recursive Walk that appends to the caller's vector. In plain mode, links are followed with stat.
 * A stack of (device, inode) pairs for the directories on the current path stops a link back to an
 * ancestor from looping. In source mode, links are not followed, and excluded source paths are
 * skipped before they are inspected. Directories named dist or node_modules, or starting with ".",
 * are never entered, and no directory is ever listed itself.
 */
#include "commands/workers/deploy/project_walk.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "commands/workers/deploy/source_exclusion.h"
#include "error/cli_error.h"
#include "text/utf8.h"

namespace brv::commands::workers::deploy {
namespace fs = std::filesystem;

namespace {

using DirectoryId = std::pair<dev_t, ino_t>;

class Walk {
public:
  Walk(std::vector<std::string>& entries, bool source_mode) : entries_(entries), source_mode_(source_mode) {}

  // Walks `directory`, whose entries are named `prefix` + name ("" at the root).
  Status run(const fs::path& directory, const std::string& prefix) {
    std::error_code ec;
    fs::directory_iterator it(directory, ec);
    if (ec) return CliError::io("Failed to read directory " + directory.string(), error::ErrorSource::from_errno(ec.value()));
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      // A failed increment ends the loop early, and the error is reported after the loop.
      if (ec) break;
      const fs::path& full = it->path();
      const std::string name = text::to_utf8_lossy(full.filename().native());
      std::string listed = prefix + name;
      if (source_mode_ && is_excluded_source_path(listed)) continue;

      struct stat st {};
      // With lstat, a link to a directory is listed as an entry and not entered. With stat, the
      // link is followed, and a dangling link fails here.
      const int rc = source_mode_ ? ::lstat(full.c_str(), &st) : ::stat(full.c_str(), &st);
      if (rc != 0) return CliError::io("Failed to inspect " + full.string(), error::ErrorSource::from_errno(errno));

      if (S_ISDIR(st.st_mode)) {
        if (name == "dist" || name == "node_modules" || name.starts_with(".")) continue;
        const DirectoryId id{st.st_dev, st.st_ino};
        if (on_descent_path(id)) continue;  // a link back to an ancestor (plain mode)
        descent_.push_back(id);
        // An id stays on the stack only while its own subtree is walked. A directory reached
        // through two sibling links is therefore walked twice; only cycles are cut.
        Status inner = run(full, listed + "/");
        descent_.pop_back();
        if (!inner) return inner;
        continue;
      }
      entries_.push_back(std::move(listed));
    }
    if (ec) return CliError::io("Failed to read directory entry", error::ErrorSource::from_errno(ec.value()));
    return {};
  }

  void enter(const DirectoryId& id) { descent_.push_back(id); }

private:
  bool on_descent_path(const DirectoryId& id) const {
    for (const DirectoryId& d : descent_) {
      if (d == id) return true;
    }
    return false;
  }

  std::vector<std::string>& entries_;
  bool source_mode_;
  std::vector<DirectoryId> descent_;  // the directories being walked, outermost first
};

}  // namespace

std::string relative_path_text(const fs::path& path, const fs::path& base) {
  const fs::path relative = path.lexically_relative(base);
  // A path equal to base gives ".", so the root gets an empty prefix. For example, /p/dist under
  // root /p gives "dist".
  if (relative.empty() || relative == ".") return {};
  return text::to_utf8_lossy(relative.generic_string());
}

Status walk_project_files(const fs::path& root, const fs::path& directory, std::vector<std::string>& entries,
                          bool source_mode) {
  Walk walk(entries, source_mode);
  struct stat st {};
  // Seeding the stack with the start directory stops a link inside it from leading back to it. If
  // stat fails, the walk still runs without the seed.
  if (::stat(directory.c_str(), &st) == 0) walk.enter({st.st_dev, st.st_ino});
  std::string prefix = relative_path_text(directory, root);
  if (!prefix.empty()) prefix += '/';
  return walk.run(directory, prefix);
}

Result<std::vector<std::string>> walk_source_files(const fs::path& project_dir) {
  std::vector<std::string> entries;
  BRV_TRY_STATUS(walk_project_files(project_dir, project_dir, entries, true));
  return entries;
}

}  // namespace brv::commands::workers::deploy
