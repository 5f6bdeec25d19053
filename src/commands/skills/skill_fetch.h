#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "commands/context_fwd.h"
#include "commands/skills/skill_pages.h"
#include "commands/skills/skills_api.h"
#include "error/result.h"

// The way down of a skill's attachments: each stored file of the page
// fetched into the staging directory of a download, the attachments archive
// unpacked there.
namespace brv::commands::skills {

// The most bytes one attachment download may hold.
inline constexpr std::uint64_t kSkillDownloadLimitBytes = 512ull * 1024 * 1024;

// One GET of `url` (http or https only, redirects too) with the context's
// client and none of its credentials: no Authorization and no
// "Brivel-Version" header. The body goes, chunk by chunk, into `into` when
// given, else into `destination`, created exclusively (never through a link)
// only once the status is a success. `destination` names the download in
// messages; `written_as`, when given, names it instead in a failure to
// write it (where the file is to be in the end), whose system reason is
// shown without --verbose too.
Status download_file(const PublicApiClient& api, std::string_view url, const std::filesystem::path& destination,
                     std::optional<int> into = std::nullopt,
                     std::uint64_t limit_bytes = kSkillDownloadLimitBytes,
                     const std::filesystem::path& written_as = {});

// The attachment step of a download, entry by entry in the page's order:
// the files are written into `staging` and named in a failure to write
// them as they will be below `installed_as`, the skill's final directory.
Status download_skill_attachments(Context& ctx, const PublicApiClient& api,
                                  const std::vector<SkillFileEntry>& entries,
                                  const std::filesystem::path& staging,
                                  const std::filesystem::path& installed_as);

}  // namespace brv::commands::skills
