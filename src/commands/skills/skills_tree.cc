/*
 * Builds the `brv skills` subcommand tree from one table and reads the chosen subcommand back out
 * of the parsed matches. kSkillsRows pairs each subcommand name with its Args record and a
 * function that sets its about text and the shared after-help. kSkillsTable is used both to add
 * the subcommands to the command and to read back the matching variant alternative, so both
 * directions work from the same rows. The same after-help is attached to the group node and to
 * each leaf.
 */
#include "commands/skills/skills_tree.h"

#include "cli/epilogue.h"
#include "cli/subcommand_table.h"
#include "commands/shared/env_help_rows.h"

namespace brv::commands::skills {

namespace {

namespace env_rows = shared::env_rows;
using cli::Command;

// Applied to the group and to each leaf, so --help shows the same Scope, Examples, Notes and
// environment sections at every level.
Command with_skills_help(Command command) { return std::move(command).after_help(skills_after_help()); }

// Row order is the help order, and it matches the order of SkillsCommand's alternatives: download,
// upload, create.
constexpr cli::SubcommandRow<SkillsCommand> kSkillsRows[] = {
    cli::leaf<SkillsCommand, download::Args>("download",
                                             [](Command c) {
                                               return with_skills_help(std::move(c).about(
                                                   "Download a skill page to a local skill directory"));
                                             }),
    cli::leaf<SkillsCommand, upload::Args>("upload",
                                           [](Command c) {
                                             return with_skills_help(
                                                 std::move(c).about("Upload a local skill directory to its skill page"));
                                           }),
    cli::leaf<SkillsCommand, create::Args>("create",
                                           [](Command c) {
                                             return with_skills_help(std::move(c).about(
                                                 "Create a skill page in a skills database from a local skill "
                                                 "directory"));
                                           }),
};
// The single table that both skills_command_augment and skills_command_from_matches read.
constexpr cli::SubcommandTable<SkillsCommand> kSkillsTable{kSkillsRows};

}  // namespace

// The text is rebuilt on each call by joining the four sections. The environment rows come from
// shared::env_rows, so they read the same as the other commands' rows.
std::string skills_after_help() {
  return cli::join_sections({
      cli::text_section("Scope:",
                        {"`brv skills` moves skills between Brivel skills databases and local skill directories "
                         "following the Agent Skills spec (https://example.com/agent-skills/specification)."}),
      cli::text_section(
          "Examples:",
          {
              "brv skills download <page-url-or-id>",
              "brv skills download <page-url-or-id> ./skills --force",
              "brv skills upload ./my-skill",
              "brv skills upload ./my-skill --page <page-url-or-id>",
              "brv skills create <database-url-or-id> ./my-skill",
              "brv skills create <database-url-or-id>                                     # skill directory "
              "defaults to .",
          }),
      cli::text_section(
          "Notes:",
          {
              "- A skill is a directory with a SKILL.md file (frontmatter `name` and `description`) plus optional "
              "files next to it.",
              "- `download` creates `<skill-name>/` from the page title, writes SKILL.md, and downloads the page's "
              "Files attachments. The frontmatter records `brivel_page_id`, which `upload` uses to address the page.",
              "- `upload` and `create` bundle the files next to SKILL.md (including subdirectories) into a single "
              "`skill-files.zip` attached to the Files property, replacing whatever was attached before. Hidden "
              "files, symlinks, empty directories, and any previous `skill-files.zip` are not included. Brivel's "
              "File Upload API accepts only certain file extensions on their own; the zip carries any file type and "
              "folder structure.",
              "- `download` writes Brivel-hosted file attachments next to SKILL.md, unpacking a `skill-files.zip` "
              "bundle back into its files and folders; external links and Brivel folders are skipped with a "
              "warning.",
              "- Skills databases are detected heuristically (skills property IDs, or Description text plus Files "
              "file properties) because the public API does not expose database types yet.",
          }),
      cli::env_section("Environment Variables:",
                       {
                           env_rows::kApiBaseUrlPublic,
                           env_rows::kApiDocsBaseUrl,
                           env_rows::kApiTokenOverride,
                           env_rows::kApiVersion,
                           env_rows::kEnvOtherCommands,
                           env_rows::kHomeCacheAndConfig,
                           env_rows::kXdgCache,
                           env_rows::kXdgConfigAuth,
                       },
                       28),
  });
}

// Subcommands are added first, then the group settings are applied, and the after-help is set last
// on the result.
cli::Command skills_command_augment(cli::Command skills) {
  return with_skills_help(cli::subcommand_group(cli::add_subcommands(std::move(skills), kSkillsTable)));
}

// Returns the alternative for the subcommand that the table finds in matches, with its Args filled
// in from that row's bindings.
cli::ParseResult<SkillsCommand> skills_command_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kSkillsTable);
}

}  // namespace brv::commands::skills
