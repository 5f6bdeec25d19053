#pragma once

#include <optional>
#include <string>

#include "commands/skills/skill_md.h"
#include "error/result.h"

namespace brv::commands::skills {

// The page an upload goes to: `--page` when given; else the frontmatter's
// `brivel_page_id` reduced to the dashed ID (an ID in either form or a
// link), or the user error naming what is wrong.
Result<std::string> resolve_upload_target_page(const std::optional<std::string>& page, const SkillDocument& skill);

}  // namespace brv::commands::skills
