#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "commands/shared/deploy/deploy_artifacts.h"
#include "error/result.h"
#include "output/spinner.h"

// Source packing: the project in the current directory as the source
// archive of a worker or app deploy.
namespace brv::commands::shared::deploy {

struct PackOptions {
  bool no_git = false;    // list files with a walk instead of asking Git
  bool app_mode = false;  // an app deploy instead of a worker deploy
  // App mode only: the app's project file, relative to the project
  // directory or absolute; it is left out of the archive.
  std::optional<std::filesystem::path> app_config_path;
  std::string git_program = "git";  // looked up on PATH
  std::filesystem::path temp_dir;   // where the archive file is made
};

// Starts a status spinner on standard error with the message (the run's
// context provides it).
using SpinnerFactory = std::function<output::Spinner(std::string message)>;

// The packing of the current directory, under a "Packing source..." spinner,
// into a file in `temp_dir`.
Result<DeployArtifacts> pack_source(bool no_git, bool app_mode,
                                    const std::optional<std::filesystem::path>& app_config_path,
                                    const std::filesystem::path& temp_dir, const SpinnerFactory& spinner);

// pack_source in app mode; only the archive.
Result<archive::ArchiveFile> pack_app_source(bool no_git, const std::optional<std::filesystem::path>& app_config_path,
                                             const std::filesystem::path& temp_dir, const SpinnerFactory& spinner);

// The entries of the archive of `project_dir`, in archive order: the files
// Git lists (worker mode outside a Git repository, and --no-git: the walk),
// checked and expanded, without the app project file, with the required
// files present.
Result<std::vector<std::string>> select_source_entries(const std::filesystem::path& project_dir,
                                                       const PackOptions& options);

// select_source_entries, then the archive of those entries in a temporary file.
Result<archive::ArchiveFile> pack_project_source(const std::filesystem::path& project_dir, const PackOptions& options);

}  // namespace brv::commands::shared::deploy
