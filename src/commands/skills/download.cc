/*
 * Downloads one skill page into a local skill directory. The command fetches the page and checks
 * its database schema. It takes the directory name from the page title and the description from
 * the schema's Description property, then fetches the page's markdown. SKILL.md and any
 * attachments are written into a staging directory inside the parent, and only then does
 * install_downloaded_skill put that directory at parent/name. A missing or overlong description
 * and an empty body only produce warnings, while truncated markdown is an error.
 */
#include <sys/stat.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "commands/context.h"
#include "commands/skills/skill_fetch.h"
#include "commands/skills/skill_fields.h"
#include "commands/skills/skill_install.h"
#include "commands/skills/skill_md.h"
#include "commands/skills/skill_pages.h"
#include "commands/skills/skills_api.h"
#include "commands/skills/skills_args.h"
#include "error/cli_error.h"
#include "ids/id_text.h"
#include "platform/atomic_write.h"

namespace brv::commands::skills {
namespace {

namespace fs = std::filesystem;

// The description of a skill page: the rich text of its Description
// property (by the schema's name).
std::string skill_page_description(const nlohmann::json& page, const SkillsDatabaseSchema& schema) {
  // Each step returns an empty description when the page JSON lacks the expected shape, so a
  // malformed page produces a warning in run rather than an error.
  if (!page.is_object()) return {};
  const auto properties = page.find("properties");
  if (properties == page.end() || !properties->is_object()) return {};
  const auto property = properties->find(schema.description.name);
  if (property == properties->end() || !property->is_object()) return {};
  const auto rich_text = property->find("rich_text");
  // A missing rich_text key passes null to rich_text_to_string.
  return rich_text_to_string(rich_text == property->end() ? nullptr : &*rich_text);
}

}  // namespace

// `brv skills download <PAGE> [DIRECTORY] [--force]`: a skill page written
// as a skill directory, assembled beside its place and moved in whole.
Status download::run(Context& ctx, const Args& args) {
  BRV_TRY(PublicApiClient api, public_api_client_for(ctx, args.brivel_version));
  BRV_TRY(nlohmann::json page, get_page(api, args.page));
  // The schema check comes before any local work, so a page outside a skills database fails
  // without touching the disk. The schema also supplies the Description and Files property names
  // used below.
  BRV_TRY(SkillsDatabaseSchema schema, check_skill_page_database(api, args.page, page));
  // The directory name is the slug of the title. For example, "My Skill!" becomes "my-skill-" in
  // the loop, and its trailing hyphen is then trimmed to give "my-skill".
  const std::string name = slugify_skill_name(page_title(page));
  const std::string description = skill_page_description(page, schema);
  // These mirror the description rules of validate_skill_fields but only warn, so the download
  // still completes.
  if (ids::trim_white_space(description).empty()) {
    ctx.warning("The skill has no description; `brv skills upload` will refuse to push it back until one is added.");
  } else if (skill_char_count(description) > kMaxSkillDescriptionChars) {
    ctx.warning(
        "The skill description exceeds 1024 characters; `brv skills upload` will refuse to push it back until it "
        "is shortened.");
  }
  // The page ID goes through skills_path_segment before it is placed in the markdown endpoint's
  // path.
  BRV_TRY(nlohmann::json content, api.send_json("GET", "/v1/pages/" + skills_path_segment(args.page) + "/markdown",
                                               std::nullopt, "Failed to parse the page markdown response"));
  const auto markdown = content.is_object() ? content.find("markdown") : content.end();
  if (!content.is_object() || markdown == content.end() || !markdown->is_string()) {
    return error::api_error("Page markdown response did not include `markdown`.");
  }
  const auto truncated = content.find("truncated");
  // Only an explicit true aborts; a missing or non-boolean truncated field is taken as complete.
  if (truncated != content.end() && truncated->is_boolean() && truncated->get<bool>()) {
    return error::api_error_with_hint("Page content was truncated; refusing to write an incomplete SKILL.md.",
                                      fmt::format("Inspect `unknown_block_ids` with `brv pages get {} --json`.",
                                                  args.page));
  }
  const std::string body = markdown->get<std::string>();
  if (ids::trim_white_space(body).empty()) {
    ctx.warning("The page has no content; `brv skills upload` will refuse to push the skill back until the body is "
                "filled in.");
  }

  const fs::path parent = args.directory.value_or(fs::path("."));
  const fs::path target = parent / name;
  struct stat st {};
  // An existing entry of any type at the target blocks the download unless --force is given, and
  // this is checked before anything is created.
  if (::stat(target.c_str(), &st) == 0 && !args.force) return existing_skill_directory_error(target);
  std::error_code ec;
  // The parent is created first because the staging directory is made inside it.
  fs::create_directories(parent, ec);
  if (ec) {
    return CliError::io(fmt::format("Failed to create {}", parent.string()), error::ErrorSource::from_errno(ec.value()));
  }
  auto staging = create_staging_directory(parent);
  if (!staging) {
    return CliError::io(fmt::format("Failed to create a staging directory in {}", parent.string()),
                        staging.error().shown_source());
  }
  // Leftovers of interrupted installs found in the parent are reported but not touched.
  for (const fs::path& copy : preserved_skill_copies(parent)) {
    ctx.warning(fmt::format("A previous copy of a skill, left by an interrupted download, is preserved at {}; move "
                            "it back or remove it.",
                            copy.string()));
  }
  SkillDocument skill{name, description, body, std::string(args.page)};
  BRV_TRY(std::string text, render_skill_md(skill));
  if (auto failure = platform::create_file_whole(staging->content() / "SKILL.md", text, 0644)) {
    // The system's reason alone: the text of a failed write names the
    // temporary file in the staging directory, gone once the run ends.
    const platform::SystemError& failed = failure->error;
    // A nonzero code is rebuilt as a plain errno source; with code 0 the original error is kept.
    const platform::SystemError reason = failed.code != 0 ? platform::SystemError::from_errno(failed.code) : failed;
    return skill_file_error(fmt::format("Failed to write {}", (target / "SKILL.md").string()), reason.source());
  }
  // Attachments are fetched only when the database has a files property. They land in the staging
  // directory, and target is passed only to name files in write errors.
  if (schema.files) {
    BRV_TRY_STATUS(download_skill_attachments(ctx, api, page_file_entries(page, schema.files->name),
                                              staging->content(), target));
  }
  // Every earlier write went into the staging directory; this step moves it to target, passing
  // force through.
  BRV_TRY_STATUS(install_downloaded_skill(std::move(*staging), target, args.force));
  ctx.success(fmt::format("Downloaded skill to {}", target.string()));
  return {};
}

}  // namespace brv::commands::skills
