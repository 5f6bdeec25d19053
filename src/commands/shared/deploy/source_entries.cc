/*
 * Turns listed relative paths into archive entry paths while keeping every read inside the
 * canonical project root. collect_source_entries fills a SourceEntryContext, and add_source_entry
 * resolves each path before add_resolved_entry decides what happens to it. Excluded targets are
 * dropped or refused, directories go to expand_directory, and files are appended through
 * push_source_entry, which enforces the entry cap. expand_directory walks sorted children back
 * into the same two functions and uses expansion_stack to stop at link cycles. For a Git listing,
 * the context also holds the listed files and their ancestor directories, and these limit what
 * expansion may add.
 */
#include "commands/shared/deploy/source_entries.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>

#include "error/cli_error.h"
#include "source_tree/directory_listing.h"
#include "source_tree/project_walk.h"
#include "source_tree/source_exclusion.h"
#include "text/utf8.h"

namespace brv::commands::shared::deploy {
namespace fs = std::filesystem;

namespace {

error::SourcePtr errno_source(const std::error_code& ec) { return error::ErrorSource::from_errno(ec.value()); }

// True when every component of `path` (split at "/" and "\", empty
// components and "." after the first ignored) is a plain name.
bool has_only_plain_names(std::string_view path) {
  if (path.starts_with('/') || path.starts_with('\\')) return false;  // a root
  bool first = true;
  std::size_t start = 0;
  // The `<=` lets a trailing separator produce one last empty part. After the final part, end
  // equals size, so start becomes size + 1 and the loop stops.
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part == "..") return false;
    // A leading "." is refused, while a later one passes once a non-empty part has cleared
    // `first`: ".//x" fails and "a/./x" passes.
    if (part == "." && first) return false;
    if (!part.empty()) first = false;
    start = end + 1;
  }
  return true;
}

bool directory_at(const fs::path& path) {
  struct stat st {};
  // stat follows links, so a link to a directory counts as a directory here, and that is how
  // linked directories get expanded.
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The names in `directory`, sorted in ascending byte order.
Result<std::vector<std::string>> sorted_children(const fs::path& directory) {
  source_tree::DirectoryListing listing = source_tree::list_directory(directory, source_tree::ListingOrder::ByteOrder);
  if (!listing.ok()) return CliError::io("Failed to read source directory " + directory.string(), listing.error);
  return source_tree::entry_names(listing);
}

Status add_resolved_entry(SourceEntryContext& context, const std::string& path, const fs::path& target,
                          bool top_level);

// Whether the child `name` of the canonical directory `directory` is
// canonical as it stands: not a link, and a name that its entry text holds
// unchanged (valid UTF-8) and resolve_source_file takes as one name (no
// "\"). Such a child resolves to `directory` / `name` without reading every
// component of its path again.
bool known_child_target(const fs::path& directory, const std::string& name, const std::string& decoded) {
  if (decoded != name || name.find('\\') != std::string::npos) return false;
  struct stat st {};
  return ::lstat((directory / name).c_str(), &st) == 0 && !S_ISLNK(st.st_mode);
}

Status expand_directory(SourceEntryContext& context, const std::string& path, const fs::path& target) {
  for (const fs::path& open : context.expansion_stack) {
    // Expanding a directory that is already open further up would recurse without end. Returning
    // success skips it, and its path is not added as an entry either.
    if (open == target) return {};  // a link cycle
  }
  // With a Git listing, a directory is expanded only if it is an ancestor of some listed file, so
  // a link cannot pull a whole unlisted directory into the archive.
  if (context.git_directories && !context.git_directories->contains(target)) return {};
  // The directory itself becomes an entry before its children and counts toward kMaxSourceEntries.
  BRV_TRY_STATUS(push_source_entry(context, path));

  BRV_TRY(const std::vector<std::string> children, sorted_children(target));
  context.expansion_stack.push_back(target);
  for (const std::string& name : children) {
    const std::string decoded = text::to_utf8_lossy(name);
    const std::string child = path + "/" + decoded;
    // The exclusion test uses the decoded child text, which is the same text the entry will carry.
    if (name == ".git" || source_tree::is_excluded_source_path(child)) continue;
    if (directory_at(target / name)) {
      // dist and node_modules directories are always skipped. Dot-directories are skipped only
      // without a Git listing, because with one the Git sets decide instead.
      if (name == "dist" || name == "node_modules") continue;
      if (!context.git_files && name.starts_with('.')) continue;
    }
    // A plain, non-link child skips the canonical resolve, since target / name is already
    // canonical. Any other child goes through resolve_source_file and its containment check again.
    Status added = known_child_target(target, name, decoded)
                       ? add_resolved_entry(context, child, target / name, false)
                       : add_source_entry(context, child, false);
    if (!added) {
      // Popping before returning keeps expansion_stack matching the directories that are actually
      // open.
      context.expansion_stack.pop_back();
      return added;
    }
  }
  context.expansion_stack.pop_back();
  return {};
}

}  // namespace

// The comparison is component by component, so /a/bc is not within /a/b, unlike a string prefix
// test. A path shorter than base fails once the iterator runs out.
bool is_within(const fs::path& path, const fs::path& base) {
  auto it = path.begin();
  for (const fs::path& part : base) {
    if (it == path.end() || *it != part) return false;
    ++it;
  }
  return true;
}

Result<fs::path> resolve_project_root(const fs::path& project_dir) {
  std::error_code ec;
  // canonical needs the directory to exist, so a missing project directory fails here.
  fs::path root = fs::canonical(project_dir, ec);
  if (ec) return CliError::io("Failed to resolve project directory " + project_dir.string(), errno_source(ec));
  return root;
}

Result<fs::path> resolve_source_file(const fs::path& project_dir, const fs::path& project_root,
                                     const std::string& path) {
  if (!has_only_plain_names(path)) {
    return error::user_error_with_hint("Unsafe source file path.", "Deploy files within the project directory.");
  }
  const fs::path joined = project_dir / path;
  std::error_code ec;
  // canonical follows every link and needs the result to exist, so a dangling link fails here as
  // an I/O error.
  fs::path target = fs::canonical(joined, ec);
  if (ec) return CliError::io("Failed to resolve source path " + joined.string(), errno_source(ec));
  // Containment is tested only after every link is resolved, which is what catches a link inside
  // the project pointing out of it.
  if (!is_within(target, project_root)) {
    return error::user_error_with_hint("Source link points outside the project: " + joined.string(),
                                       "Move the linked files into the project directory before deploying.");
  }
  return target;
}

Status push_source_entry(SourceEntryContext& context, const std::string& path) {
  // The check runs before the push, so at most kMaxSourceEntries entries are ever held.
  if (context.entries.size() >= kMaxSourceEntries) {
    return error::user_error_with_hint("Source archive contains too many entries.",
                                       "Remove files or symlinked directories from the project.");
  }
  context.entries.push_back(path);
  return {};
}

namespace {

Status add_resolved_entry(SourceEntryContext& context, const std::string& path, const fs::path& target,
                          bool top_level) {
  // Exclusion is tested again on the target's path relative to the root, so a link with an
  // innocent name that points to excluded content is still caught. A nested path is quietly
  // dropped, while a listed one is refused.
  if (source_tree::is_excluded_source_path(source_tree::relative_path_text(target, context.project_root))) {
    if (!top_level) return {};
    return error::user_error_with_hint("Source link targets an excluded file: " + path,
                                       "Move the linked content to a deployable path before deploying.");
  }
  if (directory_at(target)) return expand_directory(context, path, target);

  // Without Git sets every file is kept. With them, only files whose canonical path is listed are
  // kept, so a link to an unlisted file is dropped when nested and refused when listed directly.
  if (!context.git_files || context.git_files->contains(target)) return push_source_entry(context, path);
  if (!top_level) return {};
  return error::user_error_with_hint("Source link targets a Git-ignored file: " + path,
                                     "Add the target to Git or use --no-git to include it.");
}

}  // namespace

Status add_source_entry(SourceEntryContext& context, const std::string& path, bool top_level) {
  BRV_TRY(const fs::path target, resolve_source_file(context.project_dir, context.project_root, path));
  return add_resolved_entry(context, path, target, top_level);
}

Result<std::vector<std::string>> collect_source_entries(const fs::path& project_dir,
                                                        const std::vector<std::string>& listed, bool from_walk) {
  SourceEntryContext context;
  context.project_dir = project_dir;
  BRV_TRY(context.project_root, resolve_project_root(project_dir));

  if (!from_walk) {
    std::set<fs::path> files;
    for (const std::string& path : listed) {
      struct stat st {};
      // lstat does not follow links, so only paths that are regular files themselves enter the
      // set. A listed link is accepted later only if its target is one of these files.
      if (::lstat((project_dir / path).c_str(), &st) != 0) {
        return CliError::io("Failed to inspect source path " + path, error::ErrorSource::from_errno(errno));
      }
      if (!S_ISREG(st.st_mode)) continue;
      BRV_TRY(fs::path target, resolve_source_file(project_dir, context.project_root, path));
      files.insert(std::move(target));
    }
    std::set<fs::path> directories;
    for (const fs::path& file : files) {
      // Walks up from each file's directory and stops at the root, or at a directory already
      // recorded, whose ancestors are then already in the set. With root /p, file /p/a/b/x adds
      // /p/a/b, /p/a and /p, and then /p/a/y stops at once because /p/a is present.
      for (fs::path dir = file.parent_path(); is_within(dir, context.project_root); dir = dir.parent_path()) {
        if (!directories.insert(dir).second || dir == context.project_root) break;
      }
    }
    context.git_files = std::move(files);
    context.git_directories = std::move(directories);
  }

  // Listed paths are top-level, so their problems fail the whole collection instead of being
  // skipped.
  for (const std::string& path : listed) BRV_TRY_STATUS(add_source_entry(context, path, true));
  return std::move(context.entries);
}

}  // namespace brv::commands::shared::deploy
