/*
 * Checks and derives skill names and descriptions by the agentskills rules. validate_skill_fields
 * rejects a name outside 1-64 characters or containing anything but lowercase ASCII letters,
 * digits and single inner hyphens. It also rejects an empty or overlong description and an empty
 * body, and warns when the directory's last path component differs from the name.
 * slugify_skill_name turns a page title into a name that meets the character and hyphen rules.
 */
#include "commands/skills/skill_fields.h"

#include <fmt/format.h>

#include "commands/context.h"
#include "error/cli_error.h"
#include "ids/id_text.h"
#include "text/utf8.h"
#include "unicode/lower_case.h"

namespace brv::commands::skills {
namespace {

namespace fs = std::filesystem;

bool skill_name_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

CliError skill_name_error(std::string message) {
  return error::user_error_with_hint(
      std::move(message),
      fmt::format("Skill names must be 1-64 characters of lowercase letters, digits, and hyphens, without leading, "
                  "trailing, or consecutive hyphens ({}).",
                  kAgentSkillsSpecUrl));
}

}  // namespace

std::size_t skill_char_count(std::string_view text) { return text::char_count(text); }

Status validate_skill_fields(Context& ctx, const SkillDocument& skill, const fs::path& dir) {
  const std::string& name = skill.name;
  const std::size_t count = skill_char_count(name);
  // The length check comes first, so an overlong name is reported by its length even if it also
  // has bad characters.
  if (count < 1 || count > kMaxSkillNameChars) {
    return skill_name_error(
        fmt::format("Skill name `{}` must be 1-64 characters, but is {} characters.", name, count));
  }
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t length = text::lenient_char_length(name, i);
    // Any multi-byte character fails here, as does any single byte outside a-z, 0-9 and '-'; for
    // example, "My_Skill" fails on `M`.
    if (length != 1 || !skill_name_char(name[i])) {
      return skill_name_error(
          fmt::format("Skill name `{}` contains `{}`, which is not allowed.", name, name.substr(i, length)));
    }
    i += length;
  }
  // The name is non-empty here because the length check passed, so front and back are valid.
  if (name.front() == '-' || name.back() == '-') {
    return skill_name_error(fmt::format("Skill name `{}` must not start or end with a hyphen.", name));
  }
  if (name.find("--") != std::string::npos) {
    return skill_name_error(fmt::format("Skill name `{}` must not contain consecutive hyphens.", name));
  }
  if (ids::trim_white_space(skill.description).empty()) {
    return error::user_error_with_hint(
        "Skill description is empty.",
        fmt::format("Add a non-empty `description:` to the SKILL.md frontmatter describing what the skill does and "
                    "when to use it ({}).",
                    kAgentSkillsSpecUrl));
  }
  if (const std::size_t chars = skill_char_count(skill.description); chars > kMaxSkillDescriptionChars) {
    return error::user_error_with_hint(
        fmt::format("Skill description is {} characters, but the maximum is 1024.", chars),
        fmt::format("Shorten the `description:` in the SKILL.md frontmatter ({}).", kAgentSkillsSpecUrl));
  }
  if (ids::trim_white_space(skill.body).empty()) {
    return error::user_error_with_hint("SKILL.md has no content below the frontmatter.",
                                       "Add the skill instructions after the closing `---` line.");
  }
  std::error_code ec;
  const fs::path canonical = fs::canonical(dir, ec);
  // If the directory cannot be resolved, the match check is skipped and validation still passes.
  if (ec) return {};
  const std::string component = text::to_utf8_lossy(canonical.filename().string());
  // Canonicalising first means "." or a trailing slash still yields the real directory name.
  if (!component.empty() && component != name) {
    ctx.warning(fmt::format("Directory `{}` does not match the skill name `{}`; the agentskills spec expects them to "
                            "match.",
                            component, name));
  }
  return {};
}

std::string slugify_skill_name(std::string_view title) {
  // Full lowercasing runs first, so A-Z are kept as letters, and every other character falls into
  // the hyphen branch.
  const std::string lower = unicode::to_lower_full(title);
  std::string slug;
  for (std::size_t i = 0; i < lower.size();) {
    const std::size_t length = text::lenient_char_length(lower, i);
    const char c = lower[i];
    if (length == 1 && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
      slug.push_back(c);
    } else if (!slug.empty() && slug.back() != '-') {
      slug.push_back('-');
    }
    i += length;
  }
  // Truncation comes before trimming, so a cut ending on a hyphen is trimmed below and the result
  // can be shorter than 64.
  if (slug.size() > kMaxSkillNameChars) slug.resize(kMaxSkillNameChars);
  const std::size_t first = slug.find_first_not_of('-');
  // An empty title, or one with no ASCII letters or digits, gives "untitled-skill".
  if (first == std::string::npos) return "untitled-skill";
  const std::size_t last = slug.find_last_not_of('-');
  return slug.substr(first, last - first + 1);
}

}  // namespace brv::commands::skills
