#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "archive/archive_file.h"
#include "commands/workers/deploy/bundle_mode.h"
#include "commands/shared/deploy/deploy_artifacts.h"
#include "config/env.h"
#include "error/result.h"
#include "output/spinner.h"

// The artifacts of a worker deploy: the source archive, or with
// --local-build a production bundle built on this machine with the
// project's own package manager, and the build's manifest.
namespace brv::commands::workers::deploy {

using shared::deploy::DeployArtifacts;

// What the local build uses of the run around it.
struct LocalBuildIo {
  // The variables PATH is read from: the search for pnpm, and the PATH of
  // every package-manager child (which otherwise inherits the process's
  // environment).
  const config::Env& env;
  // Starts a status spinner on standard error with the message.
  std::function<output::Spinner(std::string message)> spinner;
  // Writes "warning: <message>" on standard error.
  std::function<void(std::string_view message)> warn;
};

// The artifacts of a deploy of the project in the current directory.
// Without `local_build`: pack_source's source archive (`no_git` as given),
// unchanged. With it: the build under a "Building locally..." spinner
// (run_local_build), then the bundle under a "Packing bundle..." spinner
// (pack_local_bundle), then dist/manifest.json (read_build_manifest); each
// spinner is cleared when its phase succeeds.
Result<DeployArtifacts> build_deploy_artifacts(bool local_build, bool no_git, const LocalBuildIo& io);

// The project's package manager: a strict detection in `project_dir`, else
// pnpm when it is on PATH for the project and npm otherwise.
Result<ProjectPackageManager> resolve_project_package_manager(const std::filesystem::path& project_dir,
                                                             const config::Env& env);

// Runs "<pm> run build" (pnpm with "--config.verify-deps-before-run=false"
// first) in `project_dir`, no standard input, output captured and dropped
// on success. Errors: those of the detection; the I/O error "Failed to run
// `<pm> run build`"; the API error "Local build failed:\n<output>" with the
// hint "Ensure `<pm> run build` succeeds before deploying with
// --local-build.".
Status run_local_build(const std::filesystem::path& project_dir, const config::Env& env);

// Packs the production bundle of the built project in `project_dir`: dist
// must exist (else the API error "No dist/ directory found after build."),
// the bundle mode is decided (decide_bundle_mode), then either the existing
// node_modules is packed (after the self-contained check when the package
// manager was recognised above the project, and with the warning "Local or
// workspace dependencies detected; uploading the existing node_modules,
// including any dev dependencies.") or the production dependencies are
// installed in a private temporary directory, removed on every path, whose
// node_modules is packed.
Result<archive::ArchiveFile> pack_local_bundle(const std::filesystem::path& project_dir, const LocalBuildIo& io);

// The bytes of dist/manifest.json in `project_dir`, unparsed; nothing when
// there is no such file. Failure: the I/O error "Failed to read <full
// path>".
Result<std::optional<std::string>> read_build_manifest(const std::filesystem::path& project_dir);

// The largest manifest read.
inline constexpr std::size_t kMaxManifestBytes = 64 * 1024 * 1024;

}  // namespace brv::commands::workers::deploy
