#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "error/result.h"

// SKILL.md: a YAML frontmatter block between two "---" lines (the skill's
// `name`, `description` and, once linked to a page, `brivel_page_id`),
// then the skill's instructions as Markdown.
namespace brv::commands::skills {

// The frontmatter as read: each key absent when missing or null.
struct FrontmatterIn {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> brivel_page_id;
};

// A loaded skill.
struct SkillDocument {
  std::string name;         // as written, not trimmed
  std::string description;  // empty when absent
  std::string body;         // everything below the frontmatter, one leading blank line removed
  std::optional<std::string> brivel_page_id;  // absent when missing or blank

  bool operator==(const SkillDocument&) const = default;
};

// The largest SKILL.md read.
inline constexpr std::size_t kMaxSkillMdBytes = 16 * 1024 * 1024;

// The parts of a SKILL.md text: the opening line (with its line break), the
// frontmatter lines between the two "---" lines, and the closing line with
// everything after it.
struct SkillMdParts {
  std::string_view opening;
  std::string_view frontmatter;
  std::string_view closing_and_rest;
  std::string_view body;  // after the closing line's break, one blank line removed
};

// Splits `text`, or the user error for a missing opening or closing line.
Result<SkillMdParts> split_skill_md(std::string_view text);

// Reads the frontmatter YAML: a mapping (empty text is one without keys) in
// which no key appears twice. Returns the reader's error text on failure.
Expected<FrontmatterIn, std::string> parse_frontmatter(std::string_view yaml);

// Reads `<dir>/SKILL.md` (structure and a non-blank name; the name,
// description and body rules are validate_skill_fields').
Result<SkillDocument> load_skill_directory(const std::filesystem::path& dir);

// The SKILL.md text of `skill`; it loads back to the same name, description
// and page ID, and to the body without its trailing line feeds plus one.
Result<std::string> render_skill_md(const SkillDocument& skill);

// The frontmatter line that records `page_id`, without its line feed:
// "brivel_page_id: " and the ID, written by the rule of every frontmatter
// value (plain, or double quoted where a YAML reader would read it as
// something else).
std::string skill_page_id_line(std::string_view page_id);

// Rewrites the SKILL.md at `path` so that its frontmatter holds exactly one
// skill_page_id_line, the last one; every other byte stays. The file is
// replaced whole (a temporary file renamed over it).
Status set_skill_page_id(const std::filesystem::path& path, std::string_view page_id);

}  // namespace brv::commands::skills
