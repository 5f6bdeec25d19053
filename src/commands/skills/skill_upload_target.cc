/*
 * Picks the page an upload targets: --page as given, else the frontmatter's brivel_page_id reduced
 * to an ID. A value that does not parse becomes a user error that carries the parser's reason.
 */
#include "commands/skills/skill_upload_target.h"

#include <fmt/format.h>

#include "error/cli_error.h"
#include "ids/id_args.h"
#include "ids/id_text.h"

namespace brv::commands::skills {

Result<std::string> resolve_upload_target_page(const std::optional<std::string>& page, const SkillDocument& skill) {
  if (page) return *page;
  if (!skill.brivel_page_id) {
    return error::user_error_with_hint(
        "SKILL.md has no `brivel_page_id` and no --page was given.",
        "Pass --page <page-id-or-url>, or download the skill with `brv skills download` first (it records the page "
        "ID in the frontmatter).");
  }
  if (auto id = ids::parse_id_from_text(*skill.brivel_page_id)) return *id;
  // This line is reached only when parse_id_from_text refused the value. parse_page_id_arg runs
  // here just for its reason text, and the reason stays empty if it accepts.
  const ids::ParsedArg<std::string> refused = ids::parse_page_id_arg(*skill.brivel_page_id);
  const std::string reason = refused ? std::string() : refused.error().reason;
  return error::user_error_with_hint(fmt::format("Invalid `brivel_page_id` in SKILL.md: {}", reason),
                                     "Fix or remove the `brivel_page_id` frontmatter line, or pass --page explicitly.");
}

}  // namespace brv::commands::skills
