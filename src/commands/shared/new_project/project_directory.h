#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands/context.h"
#include "error/result.h"

// The target directory of a new project, the template names already in it,
// and the question of what to do about them. Shared by every command that
// writes a new project from a template.
namespace brv::commands::shared::new_project {

struct ProjectDirectory {
  std::string display;          // as the user gave it, or "."
  std::filesystem::path path;   // absolute
  bool interactive = false;     // standard input and standard error are terminals
};

// DIRECTORY when given; else "." without a terminal, or the answer to
// "Directory (<current directory>)" (default "."). "." is the current
// directory; other text is joined onto it. Nothing is created or tested.
Result<ProjectDirectory> resolve_project_directory(Context& ctx, const std::optional<std::string>& directory);

// The names, in the given order, that already exist in `dir` (any kind of
// entry, a dangling link included). None when `dir` cannot be read.
std::vector<std::string> find_conflicting_files(const std::filesystem::path& dir,
                                                const std::vector<std::string>& names);

// Whether to go on writing over `conflicts`: yes when there are none or with
// `force`; on a terminal the choice between "Overwrite conflicting files
// (...)" and "Cancel" (which warns "Cancelled." and answers no); otherwise
// the user error "Directory has conflicting files: ..." with the hint "Use
// --force to overwrite.".
Result<bool> confirm_overwrite(Context& ctx, const std::vector<std::string>& conflicts, bool force,
                               bool interactive);

// Whether `path` can be looked at (links followed).
bool path_exists(const std::filesystem::path& path);

// After a failed set-up: removes `dir` when it holds no entry (never its
// parents); every failure is ignored.
void remove_if_empty(const std::filesystem::path& dir);

// Joins names with ", ".
std::string join_names(const std::vector<std::string>& names);

}  // namespace brv::commands::shared::new_project
