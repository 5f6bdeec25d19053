#include "commands/skills/skill_install.h"

#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <fmt/format.h>

#include "error/cli_error.h"
#include "ids/id_text.h"
#include "platform/signal_cleanup.h"
#include "text/ascii.h"

namespace brv::commands::skills {
namespace {

namespace fs = std::filesystem;

CliError skill_install_io(std::string message, const std::error_code& ec) {
  return CliError::io(std::move(message), error::ErrorSource::from_errno(ec.value()));
}

}  // namespace

Expected<StagingDirectory, platform::SystemError> create_staging_directory(const fs::path& parent) {
  platform::remove_stale_temp_directories(parent, kBackupPrefix);
  return platform::StagingDirectory::create(parent, kStagingPrefix, "skill", 0700);
}

CliError skill_file_error(std::string message, const error::SourcePtr& cause) {
  return CliError::io(std::move(message), cause ? error::ErrorSource::make_shown_always(*cause) : nullptr);
}

std::error_code rename_path(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  return ec;
}

CliError existing_skill_directory_error(const fs::path& target) {
  return error::user_error_with_hint(fmt::format("`{}` already exists.", target.string()),
                                     "Pass --force to replace the existing skill directory.");
}

Status install_downloaded_skill(StagingDirectory staging, const fs::path& target, bool force,
                                const SkillRename& rename) {
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  std::optional<platform::TempDirectory> backup;
  if (exists) {
    if (!force) return existing_skill_directory_error(target);
    const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
    auto made = platform::TempDirectory::create_kept(parent, kBackupPrefix);
    if (!made) {
      return CliError::io(fmt::format("Failed to create a backup directory in {}", parent.string()),
                          made.error().shown_source());
    }
    backup = std::move(*made);
  }
  // From the moment the target moves aside until a skill is in its place
  // again, the signals that clean up wait: a Ctrl+C there would remove the
  // staged copy with the target gone, the previous one hidden in the
  // backup. Once the new one is in place the backup is an ordinary staging
  // directory, which a signal removes with the previous copy.
  std::error_code moved;
  std::optional<std::string> preserved;
  {
    const platform::CleanupSignalsHeld held;
    if (backup) {
      if (std::error_code ec = rename(target, backup->path() / "previous")) {
        (void)backup->remove_now();
        return skill_install_io(fmt::format("Failed to move {} aside", target.string()), ec);
      }
    }
    // The staging directory keeps its mark throughout: once the skill has
    // left it, it holds nothing else, and an interruption before it is
    // removed leaves it to the next download's sweep.
    moved = rename(staging.content(), target);
    const bool installed = !moved;
    if (backup && installed) {
      (void)backup->stop_keeping();
    } else if (backup) {
      const fs::path previous = backup->path() / "previous";
      if (!rename(previous, target)) {
        (void)backup->remove_now();
        backup.reset();
      } else {
        preserved = previous.string();
      }
    }
  }
  if (!moved) {
    if (backup) {
      const fs::path left = backup->path();
      if (std::optional<platform::SystemError> failed = backup->remove_now()) {
        return CliError::io_with_hint(
            fmt::format("Failed to remove the previous copy of the skill at {}", left.string()),
            fmt::format("The downloaded skill is installed at {}; remove {} yourself.", target.string(),
                        left.string()),
            failed->shown_source());
      }
    }
    return {};
  }
  std::string message = fmt::format("Failed to move the downloaded skill into {}", target.string());
  if (preserved) message += fmt::format("; the previous copy is preserved at {}", *preserved);
  return skill_install_io(std::move(message), moved);
}

std::vector<fs::path> preserved_skill_copies(const fs::path& parent) {
  std::vector<fs::path> copies;
  std::error_code ec;
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& dir = it->path();
    if (!platform::is_temp_directory_name(dir.filename().string(), kBackupPrefix)) continue;
    struct stat entry {};
    struct stat previous {};
    if (::lstat(dir.c_str(), &entry) != 0 || !S_ISDIR(entry.st_mode) || entry.st_uid != ::geteuid()) continue;
    if (::lstat((dir / platform::kTempDirectoryMark).c_str(), &entry) != 0 || !S_ISREG(entry.st_mode)) continue;
    if (::lstat((dir / "previous").c_str(), &previous) != 0) continue;
    if (platform::is_temp_directory_held(dir)) continue;  // a download at work
    copies.push_back(dir / "previous");
  }
  std::sort(copies.begin(), copies.end());
  return copies;
}

bool is_skill_md_name(std::string_view name) { return text::ascii_iequals(name, "SKILL.md"); }

std::optional<std::string> attachment_file_name(std::string_view name) {
  std::string slashed(name);
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  std::string_view last = slashed;
  if (const std::size_t slash = last.rfind('/'); slash != std::string_view::npos) last.remove_prefix(slash + 1);
  last = ids::trim_white_space(last);
  if (last.empty() || last == "." || last == ".." || is_skill_md_name(last)) return std::nullopt;
  return std::string(last);
}

}  // namespace brv::commands::skills
