#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "error/result.h"

// The walk of a project's files on disk, without Git.
namespace brv::source_tree {

// Appends the paths found below `directory`, named relative to `root` with
// "/" separators and decoded leniently (ill-formed UTF-8 becomes U+FFFD), each
// directory's names in ascending byte order, depth first, so the same tree
// gives the same list on any file system. Directories themselves
// are never appended; a directory named "dist" or "node_modules" or starting
// with "." is not entered.
//
// Source mode (`source_mode` true): a path that is_excluded_source_path
// matches is skipped before anything else is read, and a link is appended as
// it is, never followed. Plain mode: links are followed, so a link counts as
// what it points to; a directory already on the current descent path is not
// entered again, so link cycles end.
//
// Failures (I/O errors with the system error as source): "Failed to read
// directory <directory>", "Failed to read directory entry", "Failed to
// inspect <full path>".
Status walk_project_files(const std::filesystem::path& root, const std::filesystem::path& directory,
                          std::vector<std::string>& entries, bool source_mode);

// The source-mode walk of the whole project directory.
Result<std::vector<std::string>> walk_source_files(const std::filesystem::path& project_dir);

// `path` relative to `base` as text with "/" separators, decoded leniently.
std::string relative_path_text(const std::filesystem::path& path, const std::filesystem::path& base);

}  // namespace brv::source_tree
