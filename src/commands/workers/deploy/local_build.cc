/*
 * Produces deploy artifacts: either the plain source pack, or the output of the project's build
 * script packed into a production bundle together with the build manifest. The package manager
 * comes from strict detection or a default. The bundle either packs the project's own node_modules
 * or installs production dependencies into a temporary staging directory and packs that. Each step
 * returns a Status or Result, so the first failure stops the chain.
 */
#include "commands/workers/deploy/local_build.h"

#include <sys/stat.h>

#include <system_error>

#include <fmt/format.h>

#include "package_manager/clean_install.h"
#include "package_manager/run.h"
#include "commands/workers/deploy/production_bundle.h"
#include "commands/workers/deploy/production_dependency_dir.h"
#include "commands/shared/deploy/source_pack.h"
#include "output/status.h"
#include "package_manager/command.h"
#include "package_manager/dependency_checks.h"
#include "package_manager/fs_helpers.h"
#include "package_manager/on_path.h"
#include "platform/file_read.h"

namespace brv::commands::workers::deploy {

using shared::deploy::pack_source;
namespace fs = std::filesystem;
namespace pm = package_manager;

namespace {

constexpr const char* kLocalDependenciesWarning =
    "Local or workspace dependencies detected; uploading the existing node_modules, including any dev dependencies.";

Result<fs::path> current_directory() {
  std::error_code ec;
  fs::path dir = fs::current_path(ec);
  // The error code's value is passed as an errno value to build the error source.
  if (ec) return CliError::io("Failed to determine current directory", error::ErrorSource::from_errno(ec.value()));
  return dir;
}

}  // namespace

Result<ProjectPackageManager> resolve_project_package_manager(const fs::path& project_dir, const config::Env& env) {
  BRV_TRY(std::optional<pm::PackageManagerDetection> detection,
          pm::detect_package_manager(project_dir, pm::Strictness::Strict));
  ProjectPackageManager resolved;
  // The detection is kept so later checks can use where the package-manager root was found;
  // without one, only the default kind is known and detection stays empty.
  if (detection) {
    resolved.kind = detection->kind;
    resolved.detection = std::move(detection);
  } else {
    resolved.kind = pm::default_package_manager_kind(project_dir, env);
  }
  return resolved;
}

Status run_local_build(const fs::path& project_dir, const config::Env& env) {
  BRV_TRY(const ProjectPackageManager package_manager, resolve_project_package_manager(project_dir, env));
  const std::string_view program = pm::program_name(package_manager.kind);
  pm::PackageManagerCommand command = pm::package_manager_command(package_manager.kind);
  command.arg("run").arg("build").current_dir(project_dir);

  BRV_TRY(const platform::RunOutput run, package_manager::run_captured(command, env));
  // started() separates a process that could not be spawned (an I/O error) from a build that ran
  // and exited unsuccessfully (an API error carrying the captured output).
  if (!run.started()) return CliError::io(fmt::format("Failed to run `{} run build`", program), run.error->source());
  if (!run.status.success()) {
    return error::api_error_with_hint("Local build failed:\n" + package_manager::failure_output(run),
                                      fmt::format("Ensure `{} run build` succeeds before deploying with --local-build.",
                                                  program));
  }
  return {};
}

Result<archive::ArchiveFile> pack_local_bundle(const fs::path& project_dir, const LocalBuildIo& io) {
  // Checked first, so a missing dist is reported before any package-manager detection error.
  if (!pm::path_exists(project_dir / "dist")) {
    return error::api_error_with_hint("No dist/ directory found after build.",
                                      "Ensure the build produces output in dist/.");
  }
  BRV_TRY(const ProjectPackageManager package_manager, resolve_project_package_manager(project_dir, io.env));
  BRV_TRY(const BundleModeDecision decision, decide_bundle_mode(project_dir, package_manager));

  if (decision.mode == BundleMode::ExistingDependencies) {
    if (decision.ancestor) {
      // The ancestor rule applies only where a package-manager root was found.
      BRV_TRY_STATUS(pm::check_self_contained_dependencies(project_dir, *package_manager.detection));
    }
    io.warn(kLocalDependenciesWarning);
    // The project directory serves as both source and dependency directory, and true makes the
    // bundle copy the existing node_modules as installed.
    return pack_production_bundle(project_dir, project_dir, true, config::temp_directory(io.env));
  }

  // Staging and installing happen in the temporary directory rather than in project_dir, so this
  // path leaves the project's own node_modules alone.
  BRV_TRY(const ProductionDependencyDir staging, ProductionDependencyDir::create_in(config::temp_directory(io.env)));
  BRV_TRY_STATUS(package_manager::stage_production_project(project_dir, staging.path(), package_manager.kind));
  BRV_TRY_STATUS(package_manager::install_production_project(staging.path(), package_manager.kind, io.env));
  BRV_TRY(archive::ArchiveFile bundle,
          pack_production_bundle(project_dir, staging.path(), false, config::temp_directory(io.env)));
  // This runs after packing, so a failed check discards a bundle that was already written.
  BRV_TRY_STATUS(staging.check_in_place());
  return bundle;
}

Result<std::optional<std::string>> read_build_manifest(const fs::path& project_dir) {
  const fs::path path = project_dir / "dist" / "manifest.json";
  // A missing manifest is not an error: the empty optional lets the deploy go on without one.
  if (!pm::path_exists(path)) return std::optional<std::string>();
  platform::FileRead file = platform::read_file(path, kMaxManifestBytes);
  if (!file.ok()) return CliError::io("Failed to read " + path.string(), file.failure());
  return std::optional<std::string>(std::move(file.content));
}

Result<DeployArtifacts> build_deploy_artifacts(bool local_build, bool no_git, const LocalBuildIo& io) {
  if (!local_build) return pack_source(no_git, false, std::nullopt, config::temp_directory(io.env), io.spinner);

  {
    output::Spinner spinner = io.spinner("Building locally...");
    // The current directory is read again in each phase rather than kept, and each lookup fails on
    // its own with the same I/O error.
    BRV_TRY(const fs::path project_dir, current_directory());
    BRV_TRY_STATUS(run_local_build(project_dir, io.env));
    spinner.finish_and_clear();
  }

  // An optional is used because the ArchiveFile is produced inside the spinner's scope and moved
  // out after that scope closes.
  std::optional<archive::ArchiveFile> bundle;
  {
    output::Spinner spinner = io.spinner("Packing bundle...");
    BRV_TRY(const fs::path project_dir, current_directory());
    BRV_TRY(archive::ArchiveFile packed, pack_local_bundle(project_dir, io));
    bundle = std::move(packed);
    spinner.finish_and_clear();
  }

  BRV_TRY(const fs::path project_dir, current_directory());
  BRV_TRY(std::optional<std::string> manifest, read_build_manifest(project_dir));
  return DeployArtifacts{std::move(*bundle), std::move(manifest), true};
}

}  // namespace brv::commands::workers::deploy
