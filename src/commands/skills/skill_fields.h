#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "commands/context_fwd.h"
#include "commands/skills/skill_md.h"
#include "error/result.h"

// The rules on skill names and descriptions, after the public agent-skills
// specification.
namespace brv::commands::skills {

inline constexpr std::string_view kAgentSkillsSpecUrl = "https://example.com/agent-skills/specification";
inline constexpr std::size_t kMaxSkillNameChars = 64;
inline constexpr std::size_t kMaxSkillDescriptionChars = 1024;

// The name, description and body rules, in that order (the first failure is
// the error); then, when the canonical directory's last component differs
// from the name, the mismatch warning on standard error.
Status validate_skill_fields(Context& ctx, const SkillDocument& skill, const std::filesystem::path& dir);

// A skill name made of a page title: lower-cased, every run of other
// characters one hyphen, at most 64 characters, no hyphen at either end;
// "untitled-skill" when nothing is left.
std::string slugify_skill_name(std::string_view title);

// The number of Unicode scalar values of UTF-8 text.
std::size_t skill_char_count(std::string_view text);

}  // namespace brv::commands::skills
