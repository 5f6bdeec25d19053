/*
 * Collects a project's file paths by a depth-first walk. walk_project_files seeds a Walk with the
 * starting directory's identity and builds the name prefix from root. Walk::run then lists each
 * directory whole, in byte order, filters the names, stats each entry and recurses into
 * subdirectories. The caller's vector receives the paths, and a stack of (device, inode) pairs
 * tracks the current descent: it is pushed before each recursion and popped after, so a directory
 * reached again through links is skipped.
 */
#include "source_tree/project_walk.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "error/cli_error.h"
#include "source_tree/directory_listing.h"
#include "source_tree/source_exclusion.h"
#include "text/utf8.h"

namespace brv::source_tree {
namespace fs = std::filesystem;

namespace {

using DirectoryId = std::pair<dev_t, ino_t>;

// The names in `directory`, in ascending byte order, so that a tree walks in
// the same order on every file system. The listing is read whole before the
// walk goes deeper, so no descriptor stays open per level.
Result<std::vector<std::string>> names_in_byte_order(const fs::path& directory) {
  DirectoryListing listing = list_directory(directory, ListingOrder::ByteOrder);
  switch (listing.failure) {
    case DirectoryListing::Failure::None:
      break;
    case DirectoryListing::Failure::Open:
      return CliError::io("Failed to read directory " + directory.string(), listing.error);
    case DirectoryListing::Failure::Entry:
      return CliError::io("Failed to read directory entry", listing.error);
  }
  return entry_names(listing);
}

class Walk {
public:
  Walk(std::vector<std::string>& entries, bool source_mode) : entries_(entries), source_mode_(source_mode) {}

  // Walks `directory`, whose entries are named `prefix` + name ("" at the root).
  Status run(const fs::path& directory, const std::string& prefix) {
    BRV_TRY(const std::vector<std::string> names, names_in_byte_order(directory));
    for (const std::string& native_name : names) {
      const fs::path full = directory / native_name;
      const std::string name = text::to_utf8_lossy(native_name);
      std::string listed = prefix + name;
      // The test sees the prefixed path and runs before any stat, so "src/.env" is dropped without
      // being inspected.
      if (source_mode_ && is_excluded_source_path(listed)) continue;

      struct stat st {};
      // Because of lstat, a link to a directory is not S_ISDIR in source mode, so it is appended
      // as a path and never entered.
      const int rc = source_mode_ ? ::lstat(full.c_str(), &st) : ::stat(full.c_str(), &st);
      if (rc != 0) return CliError::io("Failed to inspect " + full.string(), error::ErrorSource::from_errno(errno));

      if (S_ISDIR(st.st_mode)) {
        // This name test comes before the cycle check, so ".git" or a nested "dist" is skipped in
        // both modes and never appears among the entries.
        if (name == "dist" || name == "node_modules" || name.starts_with(".")) continue;
        const DirectoryId id{st.st_dev, st.st_ino};
        if (on_descent_path(id)) continue;  // a link back to an ancestor (plain mode)
        descent_.push_back(id);
        Status inner = run(full, listed + "/");
        descent_.pop_back();
        if (!inner) return inner;
        continue;
      }
      entries_.push_back(std::move(listed));
    }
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
  // lexically_relative gives an empty path when no relative form exists and "." when the paths are
  // equal; both yield "", meaning no prefix.
  if (relative.empty() || relative == ".") return {};
  return text::to_utf8_lossy(relative.generic_string());
}

Status walk_project_files(const fs::path& root, const fs::path& directory, std::vector<std::string>& entries,
                          bool source_mode) {
  Walk walk(entries, source_mode);
  struct stat st {};
  // If the stat fails, the root is simply not seeded. A link back to it is then entered once
  // before that copy's own identity stops the cycle.
  if (::stat(directory.c_str(), &st) == 0) walk.enter({st.st_dev, st.st_ino});
  std::string prefix = relative_path_text(directory, root);
  // For example, root /p with directory /p/src gives the prefix "src/" and entries such as
  // "src/a.js".
  if (!prefix.empty()) prefix += '/';
  return walk.run(directory, prefix);
}

Result<std::vector<std::string>> walk_source_files(const fs::path& project_dir) {
  std::vector<std::string> entries;
  BRV_TRY_STATUS(walk_project_files(project_dir, project_dir, entries, true));
  return entries;
}

}  // namespace brv::source_tree
