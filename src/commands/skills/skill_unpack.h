#pragma once

#include <cstdint>
#include <filesystem>

#include "commands/context_fwd.h"
#include "error/result.h"

// The way down of an attachments archive: its entries written into the
// staging directory of a download.
namespace brv::commands::skills {

// Limits of one archive: entries, bytes written in all, and how much an
// entry may grow beyond its compressed size.
inline constexpr std::uint64_t kSkillArchiveMaxEntries = 100'000;
inline constexpr std::uint64_t kSkillArchiveMaxBytes = 512ull * 1024 * 1024;
inline constexpr std::uint64_t kSkillArchiveMaxRatio = 1000;

// Unpacks the zip at `fd` (shown as `archive_name`) into `staging`. An entry
// whose path is absolute or holds ".." (a backslash separates too) is skipped
// as unsafe; one that would be SKILL.md, one that is not a regular file or
// directory, and one whose place is taken are skipped with a warning.
// Files are created exclusively, never through a link. Going over a limit
// fails. Messages name an entry's file below `installed_as` (where it is to
// be once the skill is installed) when given, else below `staging`; a
// failure to create or write one shows the system's reason without
// --verbose too.
Status unpack_skill_archive(Context& ctx, int fd, const std::filesystem::path& archive_name,
                            const std::filesystem::path& staging, const std::filesystem::path& installed_as = {});

}  // namespace brv::commands::skills
