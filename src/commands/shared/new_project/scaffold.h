#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "archive/sanitize.h"
#include "commands/context.h"
#include "commands/shared/new_project/git_repo.h"
#include "commands/shared/new_project/new_project_flags.h"
#include "templates/template_source.h"
#include "error/result.h"
#include "package_manager/kind.h"

// A new project written from a template archive:
//
//   1. the target directory (asked for on a terminal)
//   2. the archive downloaded (100 MiB) and checked (512 MiB, 100,000
//      entries) before anything is written
//   3. conflicting top-level names: --force, a choice on a terminal, else an
//      error; "Cancel" ends successfully with nothing written
//   4. the Git and install decisions, every question before the first write
//   5. the set-up: extraction, Git, package manager, installation
//   6. "<label> project created" and the next steps
//
// A target that this run created and that is still empty after a failed
// set-up is removed again. Everything goes to standard error.
namespace brv::commands::shared::new_project {

struct ScaffoldOptions {
  templates::TemplateSource source;
  std::optional<std::string> directory;
  std::string project_label;  // "Worker" or "App"
  std::string deploy_step;    // "brv workers deploy" or "brv apps deploy"
  NewProjectFlags project;
  bool offer_install_prompt = false;
  // A fixed package manager; none: detect it in the project.
  std::optional<package_manager::PackageManagerKind> package_manager;
};

Status scaffold_from_template(Context& ctx, const ScaffoldOptions& options);

// Writes the checked archive into `target` (created when missing), runs the
// Git step, chooses the package manager and installs when `install`.
// Returns the package manager used, or that would have been used.
Result<package_manager::PackageManagerKind> set_up_project(
    Context& ctx, const archive::SanitizedArchive& archive, const std::filesystem::path& target, bool interactive,
    GitAction git, bool install, std::optional<package_manager::PackageManagerKind> package_manager,
    const templates::TemplateSource& source);

// --install, --no-install, no terminal (no), no offer (no), else "Install
// dependencies?" (default yes).
Result<bool> decide_install(Context& ctx, bool install, bool no_install, bool interactive, bool offer_prompt);

// Creates `target` with its parents unless it exists: "Failed to create
// directory <target>".
Status create_target_directory(const std::filesystem::path& target);

}  // namespace brv::commands::shared::new_project
