#pragma once

#include <filesystem>
#include <string>

#include "archive/sanitize.h"
#include "commands/brivel_as_code/new_args.h"
#include "commands/context.h"
#include "commands/shared/new_project/git_repo.h"
#include "config/env.h"
#include "error/result.h"
#include "package_manager/kind.h"

// `brv brivel-as-code new`: a Node project from the as-code template.
//
//   1. the target directory (asked for on a terminal)
//   2. the template downloaded into a temporary file (100 MiB) and checked
//      (512 MiB, 100,000 entries, links as bounded copies) as a template
//      archive without subdirectory, before anything is written
//   3. conflicts, Git and install decisions, every question first
//   4. extraction, "LICENSE.md" removed, "package.json" and "AGENTS.md"
//      required, Git, package manager (strict detection, no question),
//      installation
//   5. "Brivel-as-Code project created" and the next steps
//
// A target this run created that is still empty after a failed set-up is
// removed. Everything goes to standard error.
namespace brv::commands::brivel_as_code {

// BRIVEL_BAC_TEMPLATE_URL when set (even empty), else the main branch
// archive of the as-code template repository.
std::string as_code_template_url(const config::Env& env);

Result<package_manager::PackageManagerKind> setup_as_code_project(Context& ctx,
                                                                  const archive::SanitizedArchive& archive,
                                                                  const std::filesystem::path& target,
                                                                  shared::new_project::GitAction git, bool install);

Status create_as_code_project(Context& ctx, const new_::Args& args);

}  // namespace brv::commands::brivel_as_code
