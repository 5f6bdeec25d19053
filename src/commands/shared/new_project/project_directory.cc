/*
 * Works out where a new project goes and whether writing there needs the user's consent. It reads
 * the current directory and the DIRECTORY argument or a prompt. It checks the template's top-level
 * names with lstat and turns any that exist into a yes, a choice or an error. path_exists and
 * remove_if_empty also serve the scaffold's later steps.
 */
#include "commands/shared/new_project/project_directory.h"

#include <sys/stat.h>

#include <fmt/core.h>

#include "output/prompt.h"

namespace brv::commands::shared::new_project {

Result<ProjectDirectory> resolve_project_directory(Context& ctx, const std::optional<std::string>& directory) {
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  // Without a current directory no target can be worked out, so this is an I/O error.
  if (ec) return CliError::io("Failed to determine current directory", error::ErrorSource::make(ec.message()));
  ProjectDirectory out;
  out.interactive = ctx.interactive();
  if (directory) {
    out.display = *directory;
  } else if (!out.interactive) {
    out.display = ".";
  } else {
    output::TextInput input;
    input.prompt = fmt::format("Directory ({})", cwd.string());
    input.default_value = ".";
    BRV_TRY(out.display, output::input_text(input, ctx.prompt_terminal()));
  }
  // std::filesystem's `/` is used. With cwd /home/x, "my-worker" gives /home/x/my-worker, and an
  // absolute answer such as /srv/app replaces cwd entirely.
  out.path = out.display == "." ? cwd : cwd / out.display;
  return out;
}

std::vector<std::string> find_conflicting_files(const std::filesystem::path& dir,
                                                const std::vector<std::string>& names) {
  std::vector<std::string> out;
  // A target that does not exist yet has no conflicts.
  if (!path_exists(dir)) return out;
  for (const std::string& name : names) {
    struct stat info {};
    // lstat does not follow links, so a dangling link still counts as a conflict.
    if (::lstat((dir / name).c_str(), &info) == 0) out.push_back(name);
  }
  return out;
}

std::string join_names(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

Result<bool> confirm_overwrite(Context& ctx, const std::vector<std::string>& conflicts, bool force,
                               bool interactive) {
  // --force and the absence of conflicts both skip the question, even off a terminal.
  if (conflicts.empty() || force) return true;
  const std::string names = join_names(conflicts);
  if (!interactive) {
    return error::user_error_with_hint("Directory has conflicting files: " + names, "Use --force to overwrite.");
  }
  const std::vector<std::string> items = {fmt::format("Overwrite conflicting files ({})", names), "Cancel"};
  // Index 0, the overwrite entry, is preselected; any other choice cancels.
  BRV_TRY(const std::size_t choice,
          output::select(fmt::format("Directory has existing files ({} conflicts)", conflicts.size()), items, 0,
                         ctx.prompt_terminal()));
  if (choice == 0) return true;
  ctx.warning("Cancelled.");
  return false;
}

bool path_exists(const std::filesystem::path& path) {
  struct stat info {};
  // stat follows links, so a dangling link reads as missing.
  return ::stat(path.c_str(), &info) == 0;
}

void remove_if_empty(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  // A directory that cannot be opened, or that has any entry, is left alone.
  if (ec || it != std::filesystem::directory_iterator()) return;
  std::filesystem::remove(dir, ec);
}

}  // namespace brv::commands::shared::new_project
