#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "commands/context.h"
#include "config/env.h"
#include "error/result.h"

// The Git steps of a new project: whether git runs, whether a directory is
// already in a repository, `git init`, and the decision between them. Git is
// found on the PATH of the run's environment.
namespace brv::commands::shared::new_project {

enum class GitAction { Initialize, Existing, Skip };

// `git --version` starts and exits with 0.
bool git_available(const config::Env& env);
// `git rev-parse <flag>` in `dir`: true, false (also "not a git repository"),
// or none when git cannot be started or fails otherwise.
std::optional<bool> git_rev_parse_flag(const config::Env& env, const std::filesystem::path& dir,
                                       std::string_view flag);
// Inside a work tree, or a bare repository.
bool inside_git_repository(const config::Env& env, const std::filesystem::path& dir);
// `git init` in `dir`: whether it exited with 0; the I/O error "Failed to
// run git init" when git cannot be started.
Result<bool> git_init(const config::Env& env, const std::filesystem::path& dir);

// skip without git; existing inside a repository (flags not consulted);
// then --git, --no-git, no terminal (skip), else "Initialize a git
// repository?" (default yes).
Result<GitAction> decide_git_action(Context& ctx, const std::filesystem::path& target, bool git, bool no_git,
                                    bool interactive);

// The Git step of a set-up: a spinner around `git init`, or the dimmed note
// that a repository already exists.
Status run_git_action(Context& ctx, GitAction action, const std::filesystem::path& target);

}  // namespace brv::commands::shared::new_project
