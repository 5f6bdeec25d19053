/*
 * Writes the gzipped tar bundle a worker is deployed from: the files of dist at the archive root,
 * then package.json, any lockfiles found in the dependency directory, and finally node_modules.
 * node_modules is either copied from an existing install, with links followed and shared
 * directories stored once, or taken from a staged install's list, where links to directories
 * become relative links inside the bundle. pack_production_bundle streams all of this into a new
 * archive file in a temporary directory.
 */
#include "commands/workers/deploy/production_bundle.h"

#include <sys/stat.h>

#include <string>
#include <system_error>
#include <vector>

#include "archive/tar_gz_writer.h"
#include "commands/shared/deploy/source_entries.h"
#include "commands/workers/deploy/installed_dependencies.h"
#include "commands/workers/deploy/staged_dependencies.h"
#include "package_manager/fs_helpers.h"
#include "package_manager/manager_files.h"
#include "source_tree/path_entry.h"
#include "source_tree/project_walk.h"

namespace brv::commands::workers::deploy {

using source_tree::LinkPolicy;
using source_tree::add_path_entry;
using shared::deploy::is_within;
using source_tree::walk_project_files;
namespace fs = std::filesystem;
namespace pm = package_manager;

namespace {

constexpr const char* kModules = "node_modules";

Status add_file(archive::TarWriter& tar, const std::string& name, const fs::path& source) {
  if (IoStatus added = add_path_entry(tar, name, source, LinkPolicy::Follow); !added) {
    return CliError::io("Failed to add " + name + " to archive", added.error());
  }
  return {};
}

// The archive name under which the staged directory `target` (canonical,
// inside the canonical `root` of node_modules) is stored.
std::string staged_name(const fs::path& root, const fs::path& target) {
  // For example, root /s/node_modules and target /s/node_modules/.pnpm/a give
  // "node_modules/.pnpm/a", and the root itself gives "node_modules".
  const std::string relative = target.lexically_relative(root).generic_string();
  return relative == "." ? std::string(kModules) : std::string(kModules) + "/" + relative;
}

// One staged path: a link to a directory becomes a link to its place in the
// bundle (its content is stored there by the listing itself); anything else
// is stored as what it is or leads to.
Status add_staged(archive::TarWriter& tar, const fs::path& modules, const std::string& path) {
  const fs::path source = modules / path;
  const std::string name = std::string(kModules) + "/" + path;
  std::error_code ec;
  // symlink_status inspects the link itself while is_directory follows it, so only links that lead
  // to directories take this branch.
  if (fs::is_symlink(fs::symlink_status(source, ec)) && fs::is_directory(source, ec)) {
    const fs::path target = fs::canonical(source, ec);
    // root is resolved only when target succeeded; either failure leaves ec set for the check
    // below.
    const fs::path root = ec ? fs::path() : fs::canonical(modules, ec);
    if (ec) return CliError::io("Failed to add " + name + " to archive", pm::error_source(ec));
    if (!is_within(target, root)) {  // changed since it was listed
      return CliError::io("Failed to add " + name + " to archive",
                          error::ErrorSource::make("the link now points outside the production bundle"));
    }
    // The link text is built from both archive names; e.g. name node_modules/a with staged name
    // node_modules/.pnpm/a gives ".pnpm/a".
    if (IoStatus added = tar.add_symlink(name, relative_link_target(name, staged_name(root, target))); !added) {
      return CliError::io("Failed to add " + name + " to archive", added.error());
    }
    return {};
  }
  return add_file(tar, name, source);
}

}  // namespace

Status write_production_bundle(const fs::path& project_dir, const fs::path& dependency_dir, bool existing_dependencies,
                               platform::ByteSink& out) {
  BRV_TRY(archive::TarGzWriter writer, archive::TarGzWriter::open(out));
  archive::TarWriter& tar = writer.tar();

  const fs::path dist = project_dir / "dist";
  std::vector<std::string> built;
  // dist is both the root and the start of the walk, so names are relative to dist and the built
  // files land at the archive root.
  BRV_TRY_STATUS(walk_project_files(dist, dist, built, false));
  for (const std::string& path : built) BRV_TRY_STATUS(add_file(tar, path, dist / path));

  if (pm::path_exists(project_dir / "package.json")) {
    BRV_TRY_STATUS(add_file(tar, "package.json", project_dir / "package.json"));
  }
  // Lockfiles come from dependency_dir, which is the staging directory for a staged install, so
  // the bundle carries the lockfile of that install.
  for (std::string_view lockfile : package_manager::bundled_lockfiles()) {
    const std::string name(lockfile);
    if (pm::path_exists(dependency_dir / name)) BRV_TRY_STATUS(add_file(tar, name, dependency_dir / name));
  }

  const fs::path modules = dependency_dir / kModules;
  if (pm::path_exists(modules)) {
    if (existing_dependencies) {
      // A fresh map for each bundle: directories are stored once only within this node_modules.
      StoredDirectories stored;
      BRV_TRY_STATUS(add_installed_dependency(tar, modules, kModules, stored));
    } else {
      BRV_TRY(const std::vector<std::string> staged, list_staged_dependencies(modules, modules));
      for (const std::string& path : staged) BRV_TRY_STATUS(add_staged(tar, modules, path));
    }
  }
  return writer.finish();
}

Result<archive::ArchiveFile> pack_production_bundle(const fs::path& project_dir, const fs::path& dependency_dir,
                                                    bool existing_dependencies, const fs::path& temp_dir) {
  BRV_TRY(archive::ArchiveFile file, archive::ArchiveFile::create(temp_dir));
  // The sink writes through the file's descriptor, and the ArchiveFile is returned only after the
  // whole bundle has been written.
  platform::FdSink sink(file.fd());
  BRV_TRY_STATUS(write_production_bundle(project_dir, dependency_dir, existing_dependencies, sink));
  return file;
}

}  // namespace brv::commands::workers::deploy
