/*
 * Chooses how a production bundle gets its dependencies by checking a fixed chain of rules. It
 * looks for an ancestor package-manager root, then for local or workspace dependency specs in
 * package.json and the scanned package-manager files, then for node_modules links that lead out of
 * the project. Each file is read with a size cap and parsed as YAML or JSON according to its
 * extension. The first rule that matches decides the result; if none matches, a clean install is
 * chosen.
 */
#include "commands/workers/deploy/bundle_mode.h"

#include <sys/stat.h>

#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "package_manager/manager_files.h"
#include "package_manager/package_json.h"
#include "package_manager/yaml_document.h"
#include "json/read_value.h"
#include "package_manager/dependency_checks.h"
#include "package_manager/fs_helpers.h"
#include "platform/file_read.h"

namespace brv::commands::workers::deploy {
namespace fs = std::filesystem;
namespace pm = package_manager;

Result<bool> file_has_local_dependency_specs(const fs::path& project_dir, std::string_view name) {
  const fs::path path = project_dir / name;
  if (!pm::path_exists(path)) return false;
  // package.json has its own byte cap, and every other file uses `kMaxLockfileBytes`, which is 128
  // MiB.
  const std::size_t limit = name == "package.json" ? pm::kMaxPackageJsonBytes : kMaxLockfileBytes;
  platform::FileRead file = platform::read_file(path, limit);
  const std::string file_name(name);
  if (!file.ok()) return CliError::io("Failed to read " + file_name, file.failure());

  nlohmann::json document;
  // The parser is chosen only by the `.yaml` suffix, and any other name is parsed as JSON. A YAML
  // failure is a user error that carries the parser's message, while a JSON failure is a JSON
  // error whose source is kept.
  if (name.ends_with(".yaml")) {
    if (auto failure = package_manager::parse_yaml_document(file.content, document)) {
      return CliError::make(CliError::Kind::User, "Failed to parse " + file_name + ": " + *failure);
    }
  } else {
    auto parsed = json::parse_value(file.content, json::Input::Bytes);
    if (!parsed) return CliError::json("Failed to parse " + file_name, parsed.error().to_source());
    document = std::move(*parsed);
  }
  return pm::has_local_dependency_specs(document);
}

Result<BundleModeDecision> decide_bundle_mode(const fs::path& project_dir,
                                              const ProjectPackageManager& package_manager) {
  // Without a detection there is no root, and `detected_outside_project` receives nullopt.
  const std::optional<fs::path> root =
      package_manager.detection ? std::optional<fs::path>(package_manager.detection->root) : std::nullopt;
  BRV_TRY(const bool outside, pm::detected_outside_project(root, project_dir));
  // This is the only decision that sets `ancestor`. Every later rule returns it as false.
  if (outside) return BundleModeDecision{BundleMode::ExistingDependencies, true};

  BRV_TRY(const bool local_in_package_json, file_has_local_dependency_specs(project_dir, "package.json"));
  if (local_in_package_json) return BundleModeDecision{BundleMode::ExistingDependencies, false};
  // Files are checked in the order the package manager kind lists them, and only the scanned ones
  // are read. The first file that names a local dependency ends the loop.
  for (std::string_view name : package_manager::package_manager_files(package_manager.kind)) {
    if (!package_manager::is_scanned_package_manager_file(name)) continue;
    BRV_TRY(const bool local, file_has_local_dependency_specs(project_dir, name));
    if (local) return BundleModeDecision{BundleMode::ExistingDependencies, false};
  }

  const fs::path modules = project_dir / "node_modules";
  std::error_code ec;
  // If `is_directory` fails, `ec` is set and the link check is skipped. `ec` is reused only for
  // `canonical`, which overwrites it.
  if (fs::is_directory(modules, ec)) {
    const fs::path canonical = fs::canonical(modules, ec);
    if (ec) return error::write_output_error(pm::error_source(ec));
    // The canonical path and the path as written are both passed, so links can be judged against
    // the real location of node_modules.
    BRV_TRY(const bool leaves, pm::has_outside_links(canonical, modules));
    if (leaves) return BundleModeDecision{BundleMode::ExistingDependencies, false};
  }
  return BundleModeDecision{BundleMode::CleanInstall, false};
}

}  // namespace brv::commands::workers::deploy
