#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "error/error_source.h"
#include "error/result.h"
#include "platform/staging_directory.h"

// Installing a downloaded skill: the new directory is assembled under a
// hidden name beside the target and moved into place in one rename, an
// existing target kept aside until then and put back when the move fails.
namespace brv::commands::skills {

inline constexpr std::string_view kStagingPrefix = ".brv-skill-";
inline constexpr std::string_view kBackupPrefix = ".brv-skill-backup-";

// The directory a download is assembled in: the skill is put together in
// "<parent>/.brv-skill-XXXXXX/skill" (content()), beside nothing but the
// staging directory's mark, and that folder becomes the skill, so it is
// made private (0700, whatever the umask allows), as the installed skill
// is. The staging directory is removed with what it still holds when
// dropped or when a signal ends the run.
using StagingDirectory = platform::StagingDirectory;

// Creates the staging directory in `parent`, first sweeping the staging
// and backup directories there that downloads which are gone left behind
// (only those carrying a mark that names them, or holding nothing: see
// platform::TempDirectory).
Expected<StagingDirectory, platform::SystemError> create_staging_directory(const std::filesystem::path& parent);

// The failure to write or create a file of a downloaded skill: `message`
// names it where it is to be once installed (the staging directory is gone
// by the time the message is read), and the whole cause, down to the
// system's reason, is shown without --verbose too, as the user has to act
// on it (a full disk, a quota, no inodes left, a file where a folder goes).
CliError skill_file_error(std::string message, const error::SourcePtr& cause);

// Renames `from` to `to`; a test substitutes it to make renames fail.
using SkillRename = std::function<std::error_code(const std::filesystem::path& from, const std::filesystem::path& to)>;
std::error_code rename_path(const std::filesystem::path& from, const std::filesystem::path& to);

// "`<target>` already exists." with the --force hint.
CliError existing_skill_directory_error(const std::filesystem::path& target);

// Moves the staged skill (the staging directory's content) to `target`;
// the staging directory itself goes once the move is made or has failed.
// An existing target (following
// links) is refused without `force`; with it, it is moved to
// "<backup>/previous" first (the backup "<parent>/.brv-skill-backup-XXXXXX"
// is never removed by an interruption: it may hold the only copy) and put
// back when the final move fails. The signals that clean up wait across
// the moves, so one handled there leaves a skill in place, the previous or
// the new one. Once the new skill is in place the backup is removed, however
// deep; one that cannot be wholly removed is an error
// naming it and the system's cause (the new skill stays installed), and
// what is left of it carries brv's mark, so the next download there sweeps
// it.
//   I/O "Failed to create a backup directory in <parent>" (cause shown)
//   I/O "Failed to remove the previous copy of the skill at <backup>" (cause shown)
//       hint "The downloaded skill is installed at <target>; remove <backup> yourself."
Status install_downloaded_skill(StagingDirectory staging, const std::filesystem::path& target, bool force,
                                const SkillRename& rename = rename_path);

// The previous copies of skills that downloads which were killed while
// they replaced them left in the backup directories of `parent`
// ("<backup>/previous"), sorted; none of a download still at work.
std::vector<std::filesystem::path> preserved_skill_copies(const std::filesystem::path& parent);

// The file name an attachment called `name` is written under: its last
// "/"- or "\"-separated component, trimmed; none for "", ".", ".." and
// SKILL.md in any letter case.
std::optional<std::string> attachment_file_name(std::string_view name);

// Whether `name` is "SKILL.md" in any ASCII letter case.
bool is_skill_md_name(std::string_view name);

}  // namespace brv::commands::skills
