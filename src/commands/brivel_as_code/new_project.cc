/*
 * Creates an as-code project in two phases. create_as_code_project resolves the target, downloads
 * and sanitizes the template archive with a DownloadProgress spinner, and asks every question
 * before anything is written. setup_as_code_project then writes: it creates the directory,
 * extracts, checks the template's files, runs the Git action, picks a package manager and
 * optionally installs. The chosen package manager's name feeds the next-steps text. If setup fails
 * in a directory that did not exist before, the empty directory is removed.
 */
#include "commands/brivel_as_code/new_project.h"

#include <fmt/core.h>

#include "archive/download.h"
#include "archive/extract.h"
#include "commands/shared/new_project/next_steps.h"
#include "commands/shared/new_project/project_directory.h"
#include "commands/shared/new_project/scaffold.h"
#include "templates/template_hosts.h"
#include "package_manager/command.h"
#include "package_manager/detection.h"
#include "package_manager/on_path.h"

namespace brv::commands::brivel_as_code {

namespace pm = package_manager;

namespace {

// Owner and repository make up the default download URL when no override is set.
constexpr char kTemplateOwner[] = "brivel";
constexpr char kTemplateRepository[] = "brivel-as-code-template";

// The download's own spinner, finished with "Template downloaded".
class DownloadProgress final : public archive::ProgressLine {
public:
  // Bridges the archive download's progress calls to a context spinner.
  explicit DownloadProgress(Context& ctx) : ctx_(ctx) {}
  // Each start replaces any spinner already held with a new one for the download's message.
  void start(std::string message) override { spinner_.emplace(ctx_.spinner(std::move(message))); }
  // The downloader's finishing message is ignored for a fixed one. A finish with no prior start
  // does nothing.
  void finish(std::string) override {
    if (spinner_) spinner_->finish_with_message("Template downloaded");
  }

private:
  Context& ctx_;
  // Empty until start is called.
  std::optional<output::Spinner> spinner_;
};

// A missing file is not an error. A failed delete only warns, so the project is still created.
void remove_template_license(Context& ctx, const std::filesystem::path& path) {
  if (!shared::new_project::path_exists(path)) return;
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (ec) ctx.warning(fmt::format("Failed to remove {}: {}", path.string(), ec.message()));
}

// A missing required file is a user error naming it, which makes setup fail.
Status require_template_file(const std::filesystem::path& path, std::string_view name) {
  if (shared::new_project::path_exists(path)) return {};
  return CliError::make(CliError::Kind::User, fmt::format("Template is missing {}", name));
}

}  // namespace

std::string as_code_template_url(const config::Env& env) {
  if (std::optional<std::string> url = config::env_var_unicode(env, "BRIVEL_BAC_TEMPLATE_URL")) return *url;
  // The prefix comes from template_hosts for this environment, followed by owner, repository and
  // the main-branch tarball path.
  return templates::template_hosts(env).web_prefix + kTemplateOwner + "/" + kTemplateRepository +
         "/archive/refs/heads/main.tar.gz";
}

Result<pm::PackageManagerKind> setup_as_code_project(Context& ctx, const archive::SanitizedArchive& archive,
                                                     const std::filesystem::path& target, shared::new_project::GitAction git,
                                                     bool install) {
  // The directory is created before extraction, and extraction sits in its own scope so its
  // spinner finishes before later steps print.
  BRV_TRY_STATUS(shared::new_project::create_target_directory(target));
  {
    output::Spinner spinner = ctx.spinner("Extracting template files...");
    BRV_TRY_STATUS(archive::extract_archive_safely(archive, target));
    spinner.finish_with_message("Template files extracted");
  }
  // Removed after extraction and before the required-file checks, which then see the final tree.
  remove_template_license(ctx, target / "LICENSE.md");
  BRV_TRY_STATUS(require_template_file(target / "package.json", "package.json"));
  BRV_TRY_STATUS(require_template_file(target / "AGENTS.md", "AGENTS.md"));
  BRV_TRY_STATUS(shared::new_project::run_git_action(ctx, git, target));

  // Strict detection. When nothing is detected, the default kind for this target and environment
  // is used without asking.
  BRV_TRY(const std::optional<pm::PackageManagerDetection> detected,
          pm::detect_package_manager(target, pm::Strictness::Strict));
  const pm::PackageManagerKind kind = detected ? detected->kind : pm::default_package_manager_kind(target, ctx.env());

  if (install) {
    const std::string_view name = pm::program_name(kind);
    output::Spinner spinner = ctx.spinner(fmt::format("Installing dependencies with {}...", name));
    // An error from running the install fails setup. A false result means the install ran and
    // failed, so only a warning follows and the kind is still returned.
    BRV_TRY(const bool ok, pm::run_package_install(kind, target, ctx.env()));
    if (ok) {
      spinner.finish_with_message(fmt::format("Dependencies installed with {}", name));
    } else {
      spinner.finish_with_message("Failed to install dependencies");
      ctx.warning(fmt::format("Run '{} install' manually to install dependencies", name));
    }
  }
  return kind;
}

Status create_as_code_project(Context& ctx, const new_::Args& args) {
  BRV_TRY(const shared::new_project::ProjectDirectory target, shared::new_project::resolve_project_directory(ctx, args.directory));

  // Kept outside the scope so the sanitized archive outlives the download progress and its
  // spinner.
  std::optional<archive::SanitizedArchive> checked;
  {
    DownloadProgress progress(ctx);
    BRV_TRY(const archive::ArchiveFile downloaded,
            archive::download_archive_as(ctx.http(), as_code_template_url(ctx.env()), archive::kDownloadLimitBytes,
                                         archive::ArchiveKind::Template, "template", config::temp_directory(ctx.env()),
                                         progress));
    BRV_TRY(archive::SanitizedArchive sanitized,
            // A link that leaves the template is passed over; the rest is kept.
            archive::unpack_template_archive(downloaded, std::nullopt, archive::kExtractLimitBytes,
                                             archive::kExtractLimitEntries, archive::ArchiveKind::Template,
                                             archive::UnsafeLinks::Skip));
    checked.emplace(std::move(sanitized));
  }

  // Conflicts are found from the archive's top-level names against the target, before anything is
  // written.
  const std::vector<std::string> conflicts =
      shared::new_project::find_conflicting_files(target.path, checked->top_level_names);
  BRV_TRY(const bool proceed, shared::new_project::confirm_overwrite(ctx, conflicts, args.project.force, target.interactive));
  // Declining the overwrite ends the command with success and no files written.
  if (!proceed) return {};
  BRV_TRY(const shared::new_project::GitAction git,
          shared::new_project::decide_git_action(ctx, target.path, args.project.git, args.project.no_git, target.interactive));
  BRV_TRY(const bool install,
          shared::new_project::decide_install(ctx, args.project.install, args.project.no_install, target.interactive, true));

  // Recorded before setup creates the directory, so cleanup only removes a directory this run
  // made.
  const bool existed = shared::new_project::path_exists(target.path);
  Result<pm::PackageManagerKind> kind = setup_as_code_project(ctx, *checked, target.path, git, install);
  if (!kind) {
    if (!existed) shared::new_project::remove_if_empty(target.path);
    return std::move(kind).error();
  }
  ctx.success("Brivel-as-Code project created");
  // The next steps name the chosen package manager, include installing when that was skipped, and
  // end with login and apply.
  shared::new_project::print_steps(ctx, shared::new_project::project_steps(target.display, install, pm::program_name(*kind),
                                                       {"brv login", "brv brivel-as-code apply ."}));
  return {};
}

}  // namespace brv::commands::brivel_as_code
