#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "archive/tar_writer.h"
#include "error/result.h"

// An existing dependency tree (a project's own node_modules) written into a
// production bundle: links are followed, and every directory is stored once,
// so package stores shared through links stay small and link cycles end.
namespace brv::commands::workers::deploy {

// The canonical path of each directory already stored, with the archive
// name it was stored under.
using StoredDirectories = std::map<std::filesystem::path, std::string>;

// Adds `path` under `name`, links followed: a file as a regular file with
// its content; a directory not stored yet as a directory entry followed by
// its entries (each under `name` + "/" + its file name, in listing order,
// depth first); a directory stored before as a symbolic-link entry (mode
// 0777) whose relative target leads to where it was stored.
//
// Errors: the I/O error "Failed to resolve installed dependency <path>"
// when `path` cannot be made canonical (a dangling link, for example);
// "Failed to write output" for any other failure.
Status add_installed_dependency(archive::TarWriter& writer, const std::filesystem::path& path, const std::string& name,
                                StoredDirectories& stored);

// The target of a link stored under `name` that leads to the entry stored
// under `target_name`: one ".." per component of `name`'s parent after the
// ones it shares from the start with `target_name`, then the rest of
// `target_name`, joined with "/"; "." when nothing remains.
// ("node_modules/a", "node_modules/.store/a") -> ".store/a";
// ("node_modules/x/node_modules/x", "node_modules/x") -> "..".
std::string relative_link_target(std::string_view name, std::string_view target_name);

}  // namespace brv::commands::workers::deploy
