/*
 * Runs `brv skills upload`. It checks and loads the local skill, resolves the target page and
 * confirms it sits in a skills database, then writes the page in two PATCH requests. Content goes
 * first through the markdown endpoint, then the properties built from the description and the
 * directory's files. Because the requests are separate, a failure in the second leaves new content
 * with old properties, and the hint on that error says so. When --page names a page other than the
 * stored one, the ID is written back to SKILL.md afterwards.
 */
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "commands/context.h"
#include "commands/skills/skill_attachments.h"
#include "commands/skills/skill_fields.h"
#include "commands/skills/skill_flow.h"
#include "commands/skills/skill_md.h"
#include "commands/skills/skill_pages.h"
#include "commands/skills/skill_upload_target.h"
#include "commands/skills/skills_api.h"
#include "commands/skills/skills_args.h"
#include "error/cli_error.h"
#include "output/server_text.h"

namespace brv::commands::skills {

// `brv skills upload [DIRECTORY] [--page <PAGE>]`: a skill directory pushed
// to its page: content, description and files; never the title.
Status upload::run(Context& ctx, const Args& args) {
  const std::filesystem::path dir = skill_directory_or_current(args.directory);
  BRV_TRY_STATUS(check_skill_directory(dir));
  BRV_TRY(SkillDocument skill, load_skill_directory(dir));
  BRV_TRY_STATUS(validate_skill_fields(ctx, skill, dir));
  BRV_TRY(std::string page_id, resolve_upload_target_page(args.page, skill));
  BRV_TRY(PublicApiClient api, public_api_client_for(ctx, args.brivel_version));
  BRV_TRY(nlohmann::json page, get_page(api, page_id));
  // Refuses a page outside a skills database before any write, and yields the schema that
  // build_skill_properties uses to name the properties.
  BRV_TRY(SkillsDatabaseSchema schema, check_skill_page_database(api, page_id, page));
  const std::string title = page_title(page);
  // A mismatch is only a warning, because the title is never changed. The local name is compared
  // against the slug of the title, not the raw title.
  if (slugify_skill_name(title) != skill.name) {
    ctx.warning(fmt::format("Local skill name `{}` does not match the page title `{}`. Upload does not rename pages; "
                            "rename the page in Brivel to change the skill name.",
                            skill.name, output::sanitize_server_text(title)));
  }
  // Properties are built before either PATCH, so a failure here leaves the page content as it was.
  BRV_TRY(nlohmann::json properties, build_skill_properties(ctx, api, skill.description, schema, dir));
  const std::string page_path = "/v1/pages/" + skills_path_segment(page_id);
  const nlohmann::json content_body = {
      {"replace_content", {{"allow_deleting_content", args.allow_deleting_content}, {"new_str", skill.body}}},
      {"type", "replace_content"}};
  // Only the success of this request matters, and its body is discarded.
  BRV_TRY(nlohmann::json replaced,
          api.send_json("PATCH", page_path + "/markdown", content_body,
                        "Failed to parse the update page content response"));
  (void)replaced;
  Result<nlohmann::json> updated = api.send_json("PATCH", page_path, nlohmann::json{{"properties", std::move(properties)}},
                                                 "Failed to parse the update page properties response");
  if (!updated) {
    return std::move(updated).error().with_hint(
        "The page content was already updated, but the description and files were not. Re-run `brv skills upload` "
        "to retry.");
  }
  // The ID is recorded only when --page was given and differs from the stored brivel_page_id. A
  // failure to record it is only a warning, since the upload itself already succeeded.
  if (args.page && skill.brivel_page_id != page_id) {
    if (Status recorded = set_skill_page_id(dir / "SKILL.md", page_id); !recorded) {
      ctx.warning(fmt::format("Uploaded to page {}, but failed to record it in SKILL.md: {}", page_id,
                              recorded.error().message()));
    }
  }
  // The output is built from the properties PATCH response, not from the content response.
  return print_page_result(ctx, args.output, *updated, page_id,
                           fmt::format("Uploaded skill \"{}\" to page {}", skill.name, page_id),
                           "Failed to serialize the upload response");
}

}  // namespace brv::commands::skills
