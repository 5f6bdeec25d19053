#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "error/result.h"
#include "platform/spawn.h"

// The project's files as Git lists them: `git ls-files --cached --others
// --exclude-standard`, run in the project directory with LC_ALL=C, no
// standard input and both outputs captured.
namespace brv::source_tree {

enum class GitListingForm {
  // Line-separated output decoded leniently; every line is a path exactly
  // as Git printed it (Git's quoting of unusual names is not undone). Git
  // failures are I/O errors with the workers hint.
  Worker,
  // NUL-separated output (-z) that must be valid UTF-8. Git failures are API
  // errors with the apps hint, and a directory outside any repository fails.
  App,
};

// The listed paths in Git's order, with the paths that
// is_excluded_source_path matches left out. Nothing (worker form only) when
// Git reports that the directory is not in a Git repository. `git_program`
// is the program to run, looked up on PATH.
Result<std::optional<std::vector<std::string>>> list_git_files(const std::filesystem::path& project_dir,
                                                               GitListingForm form,
                                                               const std::string& git_program = "git");

// "exit code: N", N in decimal, or in lowercase hexadecimal with "0x" when
// the code's top bit (0x80000000) is set.
std::string exit_status_text(const platform::ExitStatus& status);

inline constexpr const char* kWorkersGitHint =
    "Fix Git discovery, or run `brv workers deploy --no-git` to explicitly upload filesystem files, including "
    "gitignored files.";
inline constexpr const char* kAppsGitHint =
    "Fix Git discovery, or run `brv apps deploy --no-git` to explicitly upload filesystem files, including "
    "gitignored files.";

}  // namespace brv::source_tree
