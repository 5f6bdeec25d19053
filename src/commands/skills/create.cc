/*
 * Creates a skill page in a skills database from a local skill directory and writes the new page's
 * ID back into SKILL.md. The run checks and loads the directory and refuses one that is already
 * linked. It then resolves the database to a data source, checks its schema, builds the page
 * properties and posts the page. The ID is written into the frontmatter and read back before the
 * result is printed.
 */
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "commands/context.h"
#include "commands/shared/data_source_resolve.h"
#include "commands/skills/skill_attachments.h"
#include "commands/skills/skill_fields.h"
#include "commands/skills/skill_flow.h"
#include "commands/skills/skill_md.h"
#include "commands/skills/skill_pages.h"
#include "commands/skills/skills_api.h"
#include "commands/skills/skills_args.h"
#include "error/cli_error.h"
#include "output/server_text.h"
#include "text/utf8.h"

namespace brv::commands::skills {

// `brv skills create <DATABASE> [DIRECTORY]`: a new skill page from a skill
// directory, which is then linked to it.
Status create::run(Context& ctx, const Args& args) {
  const std::filesystem::path dir = skill_directory_or_current(args.directory);
  BRV_TRY_STATUS(check_skill_directory(dir));
  BRV_TRY(SkillDocument skill, load_skill_directory(dir));
  BRV_TRY_STATUS(validate_skill_fields(ctx, skill, dir));
  // Refused before any request, so an already linked directory never creates a page.
  if (skill.brivel_page_id) {
    return error::user_error_with_hint(
        fmt::format("SKILL.md is already linked to page `{}`.", *skill.brivel_page_id),
        "Use `brv skills upload` to update the existing skill, or remove the `brivel_page_id` line from the "
        "frontmatter to create a new page.");
  }
  BRV_TRY(PublicApiClient api, public_api_client_for(ctx, args.brivel_version));
  BRV_TRY(std::string data_source_id, shared::resolve_database_data_source(ctx, args.brivel_version, args.db));
  BRV_TRY(nlohmann::json data_source, get_data_source(api, data_source_id));
  const std::string title = output::sanitize_server_text(data_source_title(data_source));
  // The sanitized title is used in messages, and a data source without a skills schema stops the
  // run before any page is created.
  std::optional<SkillsDatabaseSchema> schema = skills_database_schema(data_source);
  if (!schema) {
    return error::user_error_with_hint(
        fmt::format("`{}` is not a skills database.", title),
        "A skills database has Description (text) and Files (file) properties. Pass a link to a skills database.");
  }
  BRV_TRY(nlohmann::json properties, build_skill_properties(ctx, api, skill.description, *schema, dir));
  // Set after build_skill_properties, so it replaces any title that call produced, with the
  // skill's name as one text item.
  properties["title"] = {
      {"title", nlohmann::json::array({{{"type", "text"}, {"text", {{"content", skill.name}}}}})}};
  const nlohmann::json body = {{"markdown", skill.body},
                               {"parent", {{"data_source_id", data_source_id}}},
                               {"properties", std::move(properties)}};
  BRV_TRY(nlohmann::json page, api.send_json("POST", "/v1/pages", body, "Failed to parse the create page response"));
  // find is called only on an object, so a response that is not an object falls to the error
  // below.
  const auto id = page.is_object() ? page.find("id") : page.end();
  // The ID goes into SKILL.md as one line: a text with control characters
  // is no ID.
  if (!page.is_object() || id == page.end() || !id->is_string() ||
      text::has_control_character(id->get<std::string>())) {
    return error::api_error("Create page response did not include an `id`.");
  }
  const std::string page_id = id->get<std::string>();
  const std::filesystem::path skill_md = dir / "SKILL.md";
  // From here on the page exists, so each failure becomes a user error whose hint names the line
  // to add by hand.
  Status recorded = set_skill_page_id(skill_md, page_id);
  // The link counts once it reads back: a later upload finds the page by it,
  // and a second create would make a second page.
  if (recorded) {
    Result<SkillDocument> reread = load_skill_directory(dir);
    // A reread error replaces the write's success, so it is reported like a failed write.
    if (!reread) {
      recorded = std::move(reread).error();
    } else if (reread->brivel_page_id != page_id) {
      recorded = CliError::message("the page ID does not read back from the frontmatter");
    }
  }
  if (!recorded) {
    return error::user_error_with_hint(
        fmt::format("Created skill page {}, but failed to update {}: {}", page_id, skill_md.string(),
                    recorded.error().message()),
        fmt::format("Add `{}` to the SKILL.md frontmatter manually; retrying `brv skills create` "
                    "would create a duplicate page.",
                    skill_page_id_line(page_id)));
  }
  // The summary names the skill, the sanitized database title and the page ID.
  return print_page_result(ctx, args.output, page, page_id,
                           fmt::format("Created skill \"{}\" in {} (page {})", skill.name, title, page_id),
                           "Failed to serialize the create response");
}

}  // namespace brv::commands::skills
