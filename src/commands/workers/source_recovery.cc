/*
 * Checks a download destination and installs a recovered worker source into it.
 * install_worker_source checks the destination and stages the archive in a marked staging
 * directory inside the destination or its parent. It then writes the workers config into the
 * staged project, checks the destination again while ignoring its own staging directory, and
 * renames the result into place. check_download_destination skips stale staging directories and
 * names the marked ones of other runs, so a destination holding only those is reported by name.
 */
#include "commands/workers/source_recovery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include <fmt/core.h>
#include <fmt/ranges.h>

#include "archive/entry_path.h"
#include "archive/extract.h"
#include "platform/staging_directory.h"
#include "platform/temp_directory.h"

namespace brv::commands::workers {
namespace {

namespace fs = std::filesystem;

CliError io_error(std::string message, const std::error_code& ec) {
  return CliError::io(std::move(message), error::ErrorSource::from_errno(ec.value()));
}
CliError io_errno(std::string message, int code) {
  return CliError::io(std::move(message), error::ErrorSource::from_errno(code));
}

// Compares path elements one by one and requires both paths to end together, so `a/b` and `a/b/c`
// differ. A trailing separator adds an empty element, so `a/b/` and `a/b` differ too.
bool same_components(const fs::path& a, const fs::path& b) {
  auto ia = a.begin();
  auto ib = b.begin();
  for (; ia != a.end() && ib != b.end(); ++ia, ++ib) {
    if (*ia != *ib) return false;
  }
  return ia == a.end() && ib == b.end();
}

// Whether the config path stays inside the project and names a file.
bool is_project_relative_file(const fs::path& path) {
  // The final component is the text after the last slash, so `conf/`, `conf/.` and `..` fail here.
  // The split parts must then pass archive::safe_relative and must not be empty.
  const std::string text = path.native();
  const std::size_t slash = text.find_last_of('/');
  const std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") return false;
  const auto parts = archive::split_path(text);
  return archive::safe_relative(parts).has_value() && !parts.empty();
}

// The folder of a staging directory that what is extracted goes into.
constexpr const char* kStagedProjectName = "project";

// The staging directory with its "project" folder, removed with what it
// still holds when the recovery ends or a signal ends the run.
Result<platform::StagingDirectory> create_recovery_staging(const fs::path& base) {
  auto made = platform::TempDirectory::create(base, kSourceStagingPrefix);
  if (!made) return CliError::io("Failed to create worker source staging directory", made.error().shown_source());
  auto staging = platform::StagingDirectory::around(std::move(made).value(), kStagedProjectName, 0777);
  if (!staging) return CliError::io("Failed to create staged project directory", staging.error().source());
  return std::move(staging).value();
}

// Whether `path` is a staging directory of a recovery, as far as its looks
// tell (whether its run is gone is not asked): a directory (not a link) of
// that name holding brv's mark as a regular file and nothing else but the
// staged project's folder. A folder of the user's with something of theirs
// in it is not one, whatever mark it carries.
bool is_marked_source_staging(const fs::path& path) {
  if (!platform::is_temp_directory_name(path.filename().string(), kSourceStagingPrefix)) return false;
  struct stat st {};
  // lstat does not follow links, so a link to a directory fails S_ISDIR, and a mark that is a link
  // or a directory fails S_ISREG.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (::lstat((path / platform::kTempDirectoryMark).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::error_code ec;
  fs::directory_iterator it(path, ec);
  // An iteration error, including one set by is_directory or is_symlink, ends the loop and makes
  // the result false.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path name = it->path().filename();
    if (name == platform::kTempDirectoryMark) continue;
    if (name != kStagedProjectName || !it->is_directory(ec) || it->is_symlink(ec)) return false;
  }
  return !ec;
}

Status remove_if_present(const fs::path& path) {
  // unlink removes a link itself, not its target. A missing file is fine; any other failure, such
  // as the path being a directory, is an error.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return io_errno("Failed to replace downloaded workers config", errno);
  }
  return {};
}

// The directories of the config path inside the staged project: none may be
// a link; then they are created.
Status prepare_config_directories(const fs::path& project, const fs::path& config_path) {
  const auto names = archive::safe_relative(archive::split_path(config_path.native()));
  // A path with fewer than two names has no directory to prepare. For example,
  // `cfg/app/workers.json` checks `cfg` and `cfg/app` under the project with lstat, then creates
  // both.
  if (!names || names->size() < 2) return {};
  fs::path current = project;
  for (std::size_t i = 0; i + 1 < names->size(); ++i) {
    current /= (*names)[i];
    struct stat st {};
    // A component that does not exist yet fails lstat and passes. A component that is a link, for
    // example one from the extracted archive, would send the config write wherever it points.
    if (::lstat(current.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      return error::user_error_with_hint("Downloaded config directory cannot be a symlink.",
                                  "Choose a different project-relative workers config path.");
    }
  }
  std::error_code ec;
  fs::create_directories(current, ec);
  if (ec) return io_error("Failed to create workers config directory", ec);
  return {};
}

Status move_into_place(const fs::path& project, const fs::path& destination, const fs::path& dir) {
  const std::string move_failed = fmt::format("Failed to move worker source to {}", dir.string());
  std::error_code ec;
  // A missing destination receives the whole staged project folder in one rename; an existing
  // destination receives each entry of that folder instead.
  if (!fs::exists(destination, ec)) {
    if (::rename(project.c_str(), destination.c_str()) != 0) return io_errno(move_failed, errno);
    return {};
  }
  fs::directory_iterator it(project, ec);
  if (ec) return io_error("Failed to read worker source staging directory", ec);
  // Entries are collected first, so that renaming them does not change the directory being
  // iterated.
  std::vector<fs::path> entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) entries.push_back(it->path());
  if (ec) return io_error("Failed to read staged worker source", ec);
  for (const fs::path& entry : entries) {
    const fs::path target = destination / entry.filename();
    if (::rename(entry.c_str(), target.c_str()) != 0) return io_errno(move_failed, errno);
  }
  return {};
}

}  // namespace

Status check_source_recovery_destination(const fs::path& dir, const std::optional<fs::path>& workers_config_file,
                                         bool skip_cwd_check) {
  // An absent config path is checked as `workers.json`; after that, only the destination check
  // follows, with nothing ignored.
  if (!is_project_relative_file(workers_config_file.value_or(fs::path("workers.json")))) {
    return error::user_error_with_hint("Source recovery requires a project-relative workers config path.",
                                "Use --workers-config-file custom.json (without .. or an absolute path).");
  }
  return check_download_destination(dir, std::nullopt, skip_cwd_check);
}

Status check_download_destination(const fs::path& destination, const std::optional<fs::path>& ignored,
                                  bool skip_cwd_check) {
  const std::string shown = destination.string();
  struct stat st {};
  // A destination that does not exist passes; move_into_place creates it with its rename.
  if (::lstat(destination.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return io_errno(fmt::format("Failed to inspect {}", shown), errno);
  }

  if (!skip_cwd_check) {
    std::error_code ec;
    std::optional<fs::path> canonical;
    if (fs::path p = fs::canonical(destination, ec); !ec) canonical = std::move(p);
    std::optional<fs::path> cwd;
    if (fs::path p = fs::current_path(ec); !ec) cwd = std::move(p);
    // If neither the canonical path nor the current directory resolves, they count as equal and
    // the destination is refused; if only one of them resolves, they differ.
    const bool equal = canonical && cwd ? same_components(*canonical, *cwd) : (!canonical && !cwd);
    if (equal) {
      return error::user_error_with_hint("Cannot replace the current working directory.",
                                  "Choose a separate new or empty directory with --dir.");
    }
  }

  bool empty = false;
  // The staging directories of other runs that stand in the way: killed
  // ones that cannot be proven dead, or live ones.
  std::vector<std::string> leftovers;
  // Entries are skipped when they are the caller's own staging directory or a stale one. Marked
  // staging directories are collected, and the first other entry makes the destination not empty.
  if (S_ISDIR(st.st_mode)) {
    std::error_code ec;
    fs::directory_iterator it(destination, ec);
    if (ec) return io_error(fmt::format("Failed to read {}", shown), ec);
    empty = true;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ignored && same_components(it->path(), *ignored)) continue;
      if (platform::is_stale_temp_directory(it->path(), kSourceStagingPrefix)) continue;
      if (is_marked_source_staging(it->path())) {
        leftovers.push_back(it->path().filename().string());
        continue;
      }
      empty = false;
      break;
    }
    if (ec) return io_error("Failed to inspect destination contents", ec);
  }
  // Leftovers are reported only when nothing else is in the way. For example, names B and A give
  // "D holds A, B, left by interrupted downloads.", with both full paths in the hint.
  if (empty && !leftovers.empty()) {
    std::sort(leftovers.begin(), leftovers.end());
    std::vector<std::string> paths;
    for (const std::string& name : leftovers) paths.push_back((destination / name).string());
    const bool one = leftovers.size() == 1;
    return error::user_error_with_hint(
        fmt::format("{} holds {}, left by {}.", shown, fmt::join(leftovers, ", "),
                    one ? "an interrupted download" : "interrupted downloads"),
        fmt::format("Remove {} once no other download into {} is running, then try again.", fmt::join(paths, ", "),
                    shown));
  }
  // Also reached for a destination that lstat found to be a file or a link, since `empty` starts
  // false.
  if (!empty) {
    return error::user_error_with_hint("Download destination must be a new or empty directory, not a symlink.",
                                "Choose an empty directory with --dir.");
  }
  return {};
}

Status install_worker_source(const archive::SanitizedArchive& archive, const fs::path& dir,
                             const fs::path& config_path, const config::WorkersLocalConfig& config,
                             bool skip_cwd_check) {
  // An empty `dir` is refused here, with its own message, before any path is resolved.
  if (dir.empty()) {
    return CliError::io("Failed to resolve download destination",
                        error::ErrorSource::make("cannot make an empty path absolute"));
  }
  std::error_code ec;
  const fs::path destination = fs::absolute(dir, ec);
  if (ec) return io_error("Failed to resolve download destination", ec);
  fs::path parent = destination.parent_path();
  if (parent.empty()) parent = ".";
  fs::create_directories(parent, ec);
  if (ec) return io_error("Failed to create download parent directories", ec);

  // D is checked by the name the user gave it, which its errors show.
  BRV_TRY_STATUS(check_download_destination(dir, std::nullopt, skip_cwd_check));

  // Staging goes inside an existing destination, or otherwise next to it in the parent, so the
  // staged project is renamed within that directory.
  const bool staged_in_destination = fs::exists(destination, ec);
  BRV_TRY(platform::StagingDirectory staging, create_recovery_staging(staged_in_destination ? destination : parent));
  const fs::path& project = staging.content();

  auto extracted = archive::extract_archive_safely(archive, project);
  if (!extracted) return std::move(extracted).error();

  BRV_TRY_STATUS(prepare_config_directories(project, config_path));
  const fs::path config_file = project / config_path;
  // The root `workers.json` and the config file are unlinked after extraction, so no archive copy
  // or link at those names survives or is written through.
  BRV_TRY_STATUS(remove_if_present(project / "workers.json"));
  BRV_TRY_STATUS(remove_if_present(config_file));
  BRV_TRY_STATUS(config::write_workers_json(config_file, config));

  std::optional<fs::path> own_staging;
  // Built from `dir` as given, like the paths that check_download_destination iterates, so
  // same_components can match it and skip this run's own staging directory.
  if (staged_in_destination) own_staging = dir / staging.path().filename();
  // Checked again after extraction, since the destination may have gained entries in the meantime.
  BRV_TRY_STATUS(check_download_destination(dir, own_staging, skip_cwd_check));
  return move_into_place(project, destination, dir);
}

}  // namespace brv::commands::workers
