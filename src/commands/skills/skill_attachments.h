#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "commands/context_fwd.h"
#include "commands/skills/skill_pages.h"
#include "commands/skills/skills_api.h"
#include "error/result.h"

// The way up of a skill's attachments: the files next to SKILL.md, packed
// into one "skill-files.zip" (sorted, Deflate 6, dated 1980-01-01, no extra
// fields or attributes), uploaded through the multi-part file upload, and
// the property values that point the page at it.
namespace brv::commands::skills {

inline constexpr std::string_view kSkillArchiveName = "skill-files.zip";

struct SkillAttachment {
  std::filesystem::path path;  // the full local path
  std::string relative;        // below the skill directory, "/" between components
  bool operator==(const SkillAttachment&) const = default;
};

// Walks `directory` into `list`: hidden entries and names that are not UTF-8
// skipped at every depth, SKILL.md (any case) and skill-files.zip at the top,
// symbolic links skipped with a warning, directories walked.
Status walk_skill_files(Context& ctx, const std::filesystem::path& directory, const std::string& prefix,
                        bool top_level, std::vector<SkillAttachment>& list);

// The attachments of a skill directory, sorted by the bytes of `relative`.
Result<std::vector<SkillAttachment>> list_skill_attachments(Context& ctx, const std::filesystem::path& directory);

// Writes the archive of `attachments` to `fd` (shown as `archive_name`).
Status pack_skill_attachments(const std::vector<SkillAttachment>& attachments, int fd,
                              const std::filesystem::path& archive_name);

// Creates the file upload, sends the archive at `fd` in parts and completes
// it: the upload's ID.
Result<std::string> upload_skill_archive(const PublicApiClient& api, int fd,
                                         const std::filesystem::path& archive_name);

// The property values of a skill page: the Description value and, when the
// database has a files property, the Files value (the uploaded archive of
// the directory's attachments, or an empty list), keyed by property ID.
Result<nlohmann::json> build_skill_properties(Context& ctx, const PublicApiClient& api,
                                              std::string_view description, const SkillsDatabaseSchema& schema,
                                              const std::filesystem::path& skill_dir);

}  // namespace brv::commands::skills
