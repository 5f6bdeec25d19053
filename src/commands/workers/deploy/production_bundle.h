#pragma once

#include <filesystem>

#include "archive/archive_file.h"
#include "platform/byte_stream.h"
#include "error/result.h"

// The production bundle of a local build: a gzip-compressed tar archive of
// the build output, package.json, the lockfiles and a node_modules tree.
namespace brv::commands::workers::deploy {

// Writes the bundle into `out`, in this order:
//   - every file the plain walk lists under the project's dist, named
//     relative to dist (links followed, subdirectories "dist",
//     "node_modules" and those starting with "." left out);
//   - "package.json" from `project_dir`, then "package-lock.json",
//     "npm-shrinkwrap.json" and "pnpm-lock.yaml" from `dependency_dir`, each
//     when it exists;
//   - `dependency_dir`/node_modules, when it exists, under "node_modules":
//     with `existing_dependencies` the whole tree through
//     add_installed_dependency; otherwise the files and links that
//     list_staged_dependencies accepts. A staged link to a file is stored as
//     the file; a staged link to a directory as a symbolic-link entry
//     leading to that directory's place in the bundle.
//
// Errors: those of walk_project_files, list_staged_dependencies and
// add_installed_dependency; "Failed to add <name> to archive", "Failed to
// finish tar archive", "Failed to finish gzip compression".
Status write_production_bundle(const std::filesystem::path& project_dir, const std::filesystem::path& dependency_dir,
                               bool existing_dependencies, platform::ByteSink& out);

// The same into a new private file in `temp_dir`, removed again on failure.
Result<archive::ArchiveFile> pack_production_bundle(const std::filesystem::path& project_dir,
                                                    const std::filesystem::path& dependency_dir,
                                                    bool existing_dependencies, const std::filesystem::path& temp_dir);

}  // namespace brv::commands::workers::deploy
