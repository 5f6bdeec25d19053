/*
 * Writes a project from a template. First it works out the target, downloads and checks the
 * archive, and settles conflicts. Then it asks the Git and install questions, all before anything
 * is written. set_up_project then extracts the archive, runs the Git step, chooses the package
 * manager and installs. On failure, a target that this run created is removed again if it is still
 * empty.
 */
#include "commands/shared/new_project/scaffold.h"

#include <fmt/core.h>

#include "archive/download.h"
#include "archive/extract.h"
#include "commands/shared/new_project/next_steps.h"
#include "commands/shared/new_project/project_directory.h"
#include "output/prompt.h"
#include "output/status.h"
#include "package_manager/command.h"
#include "package_manager/detection.h"
#include "package_manager/on_path.h"

namespace brv::commands::shared::new_project {

namespace pm = package_manager;

namespace {

// Offers pnpm, then npm. Each is listed when it is `fallback` or is found on PATH, and `fallback`
// is preselected. For example, with fallback npm and pnpm on PATH the items are [pnpm, npm] with
// index 1 preselected.
Result<pm::PackageManagerKind> ask_package_manager(Context& ctx, const std::filesystem::path& target,
                                                   pm::PackageManagerKind fallback) {
  std::vector<pm::PackageManagerKind> kinds;
  for (pm::PackageManagerKind kind : {pm::PackageManagerKind::Pnpm, pm::PackageManagerKind::Npm}) {
    if (kind == fallback || pm::package_manager_on_path(kind, target, ctx.env())) kinds.push_back(kind);
  }
  std::vector<std::string> items;
  std::size_t preselected = 0;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    items.emplace_back(pm::program_name(kinds[i]));
    if (kinds[i] == fallback) preselected = i;
  }
  BRV_TRY(const std::size_t choice, output::select("Package manager?", items, preselected, ctx.prompt_terminal()));
  // Guards against an index outside the list before it is used.
  if (choice >= kinds.size()) return CliError::make(CliError::Kind::User, "Invalid package manager selection.");
  return kinds[choice];
}

}  // namespace

Status create_target_directory(const std::filesystem::path& target) {
  // An existing path is kept as it is; only a missing one is created.
  if (path_exists(target)) return {};
  std::error_code ec;
  std::filesystem::create_directories(target, ec);
  if (ec) {
    return CliError::io(fmt::format("Failed to create directory {}", target.string()),
                        error::ErrorSource::make(ec.message()));
  }
  return {};
}

Result<bool> decide_install(Context& ctx, bool install, bool no_install, bool interactive, bool offer_prompt) {
  if (install) return true;
  // --install wins over every other input. After that, the question is asked only on a terminal,
  // only when offered, and only without --no-install.
  if (no_install || !interactive || !offer_prompt) return false;
  return output::confirm("Install dependencies?", true, ctx.prompt_terminal());
}

Result<pm::PackageManagerKind> set_up_project(Context& ctx, const archive::SanitizedArchive& archive,
                                              const std::filesystem::path& target, bool interactive, GitAction git,
                                              bool install, std::optional<pm::PackageManagerKind> package_manager,
                                              const templates::TemplateSource& source) {
  BRV_TRY_STATUS(create_target_directory(target));
  {
    output::Spinner spinner = ctx.spinner("Extracting template files...");
    BRV_TRY(const std::uint64_t entries, archive::extract_archive_safely(archive, target));
    // An archive that extracts no entries is an error. When a template path was given, the message
    // names that path as missing from the repository.
    if (entries == 0) {
      if (source.subdirectory) {
        return error::user_error_with_hint(
            fmt::format("Template path '{}' was not found in the GitHub repository.", *source.subdirectory),
            "Check the repository, ref, and template path.");
      }
      return error::user_error_with_hint("Template archive contains no project files.",
                                         "Check the GitHub repository URL.");
    }
    spinner.finish_with_message("Template files extracted");
  }
  // Git runs after extraction, so `git init` sees the template files already in place.
  BRV_TRY_STATUS(run_git_action(ctx, git, target));

  // The package manager is chosen in this order: a fixed one, then strict detection in the
  // extracted project, then the default. The user is asked only when dependencies will be
  // installed on a terminal.
  pm::PackageManagerKind kind = pm::PackageManagerKind::Npm;
  if (package_manager) {
    kind = *package_manager;
  } else {
    BRV_TRY(const std::optional<pm::PackageManagerDetection> detected,
            pm::detect_package_manager(target, pm::Strictness::Strict));
    if (detected) {
      kind = detected->kind;
    } else {
      kind = pm::default_package_manager_kind(target, ctx.env());
      if (install && interactive) {
        BRV_TRY(kind, ask_package_manager(ctx, target, kind));
      }
    }
  }

  if (install) {
    const std::string_view name = pm::program_name(kind);
    output::Spinner spinner = ctx.spinner(fmt::format("Installing dependencies with {}...", name));
    BRV_TRY(const bool ok, pm::run_package_install(kind, target, ctx.env()));
    // A failed install is only a warning; the set-up still succeeds and returns the kind.
    spinner.finish_and_clear();
    if (ok) {
      ctx.success(fmt::format("Dependencies installed with {}", name));
    } else {
      ctx.warning("Failed to install dependencies");
      ctx.warning(fmt::format("Run '{} install' manually to install dependencies", name));
    }
  }
  return kind;
}

Status scaffold_from_template(Context& ctx, const ScaffoldOptions& options) {
  BRV_TRY(const ProjectDirectory target, resolve_project_directory(ctx, options.directory));

  // The checked archive is kept past the block, which holds the download and its spinner progress.
  std::optional<archive::SanitizedArchive> checked;
  {
    archive::SpinnerProgress progress([&ctx](std::string message) { return ctx.spinner(std::move(message)); });
    BRV_TRY(const archive::ArchiveFile downloaded,
            archive::download_archive(ctx.http(), options.source.archive_url, archive::kDownloadLimitBytes,
                                      archive::ArchiveKind::Template, config::temp_directory(ctx.env()), progress));
    BRV_TRY(archive::SanitizedArchive sanitized,
            archive::unpack_template_archive(downloaded, options.source.subdirectory, archive::kExtractLimitBytes,
                                             archive::kExtractLimitEntries, archive::ArchiveKind::Template));
    checked.emplace(std::move(sanitized));
  }

  // Conflicts are checked against the archive's top-level names, before anything is written.
  const std::vector<std::string> conflicts = find_conflicting_files(target.path, checked->top_level_names);
  BRV_TRY(const bool proceed, confirm_overwrite(ctx, conflicts, options.project.force, target.interactive));
  // "Cancel" ends the command successfully with nothing written.
  if (!proceed) return {};

  BRV_TRY(const GitAction git, decide_git_action(ctx, target.path, options.project.git, options.project.no_git, target.interactive));
  BRV_TRY(const bool install, decide_install(ctx, options.project.install, options.project.no_install, target.interactive,
                                             options.offer_install_prompt));

  // Recorded before the set-up creates the directory, so that clean-up removes only a directory
  // this run made.
  const bool existed = path_exists(target.path);
  Result<pm::PackageManagerKind> kind = set_up_project(ctx, *checked, target.path, target.interactive, git, install,
                                                       options.package_manager, options.source);
  if (!kind) {
    if (!existed) remove_if_empty(target.path);
    return std::move(kind).error();
  }
  ctx.success(options.project_label + " project created");
  // The deploy step comes last, after any "cd" and install steps.
  print_steps(ctx, project_steps(target.display, install, pm::program_name(*kind), {options.deploy_step}));
  return {};
}

}  // namespace brv::commands::shared::new_project
