/*
 * Packs the current directory for a worker or app deploy. The steps are a listing from Git or a
 * directory walk, entry collection and checking, optional removal of the app's project file, a
 * check for required files, and then the archive written to a temporary file. pack_source builds
 * PackOptions from its flags and runs these steps under a spinner, and pack_app_source keeps only
 * the archive. select_source_entries returns the checked entry list without writing any archive.
 */
#include "commands/shared/deploy/source_pack.h"

#include <system_error>

#include "commands/shared/deploy/source_archive.h"
#include "commands/shared/deploy/source_entries.h"
#include "error/cli_error.h"
#include "output/spinner.h"
#include "source_tree/git_listing.h"
#include "source_tree/project_walk.h"

namespace brv::commands::shared::deploy {
namespace fs = std::filesystem;
using source_tree::GitListingForm;
using source_tree::list_git_files;
using source_tree::walk_source_files;

namespace {

std::string run_hint(bool app_mode) {
  return std::string("Run `brv ") + (app_mode ? "apps" : "workers") +
         " deploy --no-git` to bypass git file discovery, or ensure your directory is not .gitignored.";
}

// The listed paths and whether they come from a walk.
struct Listing {
  std::vector<std::string> paths;
  bool from_walk = false;
};

Result<Listing> list_project_files(const fs::path& project_dir, const PackOptions& options) {
  if (!options.no_git) {
    const GitListingForm form = options.app_mode ? GitListingForm::App : GitListingForm::Worker;
    // An error from list_git_files ends packing. Only an empty optional falls through to the walk
    // below.
    BRV_TRY(std::optional<std::vector<std::string>> listed, list_git_files(project_dir, form, options.git_program));
    if (listed) return Listing{std::move(*listed), false};
    // Worker outside any Git repository: the walk, without a word.
  }
  BRV_TRY(std::vector<std::string> walked, walk_source_files(project_dir));
  // from_walk is true here, so collect_source_entries builds no Git sets and every walked file
  // counts.
  return Listing{std::move(walked), true};
}

// Removes the entries that resolve to the app's project file. A project
// file that does not exist removes nothing.
Status remove_app_config(const fs::path& project_dir, const fs::path& config_path, std::vector<std::string>& entries) {
  const fs::path joined = project_dir / config_path;
  std::error_code ec;
  const fs::path config = fs::canonical(joined, ec);
  // A missing project file is not an error, since no entry can resolve to it.
  if (ec == std::errc::no_such_file_or_directory) return {};
  if (ec) return CliError::io("Failed to resolve config path " + joined.string(), error::ErrorSource::from_errno(ec.value()));

  std::size_t i = 0;
  while (i < entries.size()) {
    const fs::path entry = project_dir / entries[i];
    // Comparing canonical paths also removes a link to the project file and any other spelling of
    // its path.
    const fs::path resolved = fs::canonical(entry, ec);
    if (ec) return CliError::io("Failed to resolve source path " + entry.string(), error::ErrorSource::from_errno(ec.value()));
    if (resolved != config) {
      ++i;
      continue;
    }
    // Swap-remove: the last entry takes this place and is examined next.
    if (i + 1 != entries.size()) entries[i] = std::move(entries.back());
    entries.pop_back();
  }
  return {};
}

bool has_entry(const std::vector<std::string>& entries, std::string_view name) {
  for (const std::string& entry : entries) {
    if (entry == name) return true;
  }
  return false;
}

Status check_required_files(const std::vector<std::string>& entries, bool app_mode) {
  // has_entry compares exact entry text, so only an entry spelled exactly "package.json" satisfies
  // the check.
  if (entries.empty()) return error::api_error_with_hint("No deployable source files were found.", run_hint(app_mode));
  if (!has_entry(entries, "package.json")) {
    return error::api_error_with_hint("Could not find `package.json` in deploy source files.", run_hint(app_mode));
  }
  if (app_mode && !has_entry(entries, "APP.md")) {
    return error::api_error_with_hint("Could not find `APP.md` in App deploy source files.",
                                      "Add APP.md at the project root. If Git ignores it, include it in Git.");
  }
  return {};
}

}  // namespace

Result<std::vector<std::string>> select_source_entries(const fs::path& project_dir, const PackOptions& options) {
  BRV_TRY(Listing listing, list_project_files(project_dir, options));
  BRV_TRY(std::vector<std::string> entries, collect_source_entries(project_dir, listing.paths, listing.from_walk));
  if (options.app_mode && options.app_config_path) {
    BRV_TRY_STATUS(remove_app_config(project_dir, *options.app_config_path, entries));
  }
  BRV_TRY_STATUS(check_required_files(entries, options.app_mode));
  return entries;
}

Result<archive::ArchiveFile> pack_project_source(const fs::path& project_dir, const PackOptions& options) {
  BRV_TRY(const std::vector<std::string> entries, select_source_entries(project_dir, options));
  return build_source_archive(project_dir, entries, options.temp_dir);
}

Result<DeployArtifacts> pack_source(bool no_git, bool app_mode, const std::optional<fs::path>& app_config_path,
                                    const fs::path& temp_dir, const SpinnerFactory& start_spinner) {
  std::error_code ec;
  const fs::path project_dir = fs::current_path(ec);
  if (ec) return CliError::io("Failed to determine current directory", error::ErrorSource::from_errno(ec.value()));

  PackOptions options;
  options.no_git = no_git;
  options.app_mode = app_mode;
  // The config path is copied only in app mode, and select_source_entries also checks app_mode
  // before removing it.
  if (app_mode) options.app_config_path = app_config_path;
  options.temp_dir = temp_dir;

  // The spinner starts before any file work, so it is shown for listing, collection and writing
  // alike.
  output::Spinner spinner = start_spinner("Packing source...");
  // On failure the spinner is dropped as it stands.
  BRV_TRY(archive::ArchiveFile archive, pack_project_source(project_dir, options));
  // Reached only on success; the early return above skips clearing the spinner.
  spinner.finish_and_clear();
  return DeployArtifacts{std::move(archive), std::nullopt, false};
}

Result<archive::ArchiveFile> pack_app_source(bool no_git, const std::optional<fs::path>& app_config_path,
                                             const fs::path& temp_dir, const SpinnerFactory& spinner) {
  BRV_TRY(DeployArtifacts artifacts, pack_source(no_git, true, app_config_path, temp_dir, spinner));
  return std::move(artifacts.archive);
}

}  // namespace brv::commands::shared::deploy
