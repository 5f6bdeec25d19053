#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "error/result.h"

// From listed paths to the entries of a source archive: every path and every
// link is checked so that nothing outside the project directory is read,
// links to directories are expanded, and the number of entries is bounded.
namespace brv::commands::shared::deploy {

inline constexpr std::size_t kMaxSourceEntries = 100'000;

// The working state of collect_source_entries.
struct SourceEntryContext {
  std::filesystem::path project_dir;
  std::filesystem::path project_root;  // the canonical project directory
  // Git listing only: the canonical paths of the listed regular files, and
  // every canonical directory from their parents up to the project root.
  std::optional<std::set<std::filesystem::path>> git_files;
  std::optional<std::set<std::filesystem::path>> git_directories;
  // The canonical directories being expanded, innermost last.
  std::vector<std::filesystem::path> expansion_stack;
  std::vector<std::string> entries;
};

// The entries for `listed` (relative to `project_dir`), in order. Listed
// paths from Git (`from_walk` false) must name files Git lists, also
// through links.
Result<std::vector<std::string>> collect_source_entries(const std::filesystem::path& project_dir,
                                                        const std::vector<std::string>& listed, bool from_walk);

// Adds `path` (or, for a directory, the path and what lies below it) to the
// context's entries. `top_level` paths fail where nested ones are left out.
Status add_source_entry(SourceEntryContext& context, const std::string& path, bool top_level);

// Appends `path`, failing with "Source archive contains too many entries."
// once kMaxSourceEntries entries are held.
Status push_source_entry(SourceEntryContext& context, const std::string& path);

// The canonical target of `path` below `project_dir`, which must lie within
// `project_root`. Refuses roots, "..", and a leading "." ("Unsafe source file
// path."), and links that leave the project.
Result<std::filesystem::path> resolve_source_file(const std::filesystem::path& project_dir,
                                                  const std::filesystem::path& project_root, const std::string& path);

// The canonical form of the project directory, or "Failed to resolve
// project directory <project directory>".
Result<std::filesystem::path> resolve_project_root(const std::filesystem::path& project_dir);

// Whether `path` equals `base` or lies below it, component by component.
bool is_within(const std::filesystem::path& path, const std::filesystem::path& base);

}  // namespace brv::commands::shared::deploy
