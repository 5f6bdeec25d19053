/*
 * Builds the command tree under brv files. A constexpr table of three leaf rows maps each
 * subcommand name to its argument record and help. The same table both adds the subcommands to the
 * files node and reads the chosen one back from parsed matches. The after-help texts are assembled
 * from example, note and environment sections.
 */
#include "commands/files/files_tree.h"

#include "cli/epilogue.h"
#include "cli/subcommand_table.h"
#include "commands/shared/env_help_rows.h"

namespace brv::commands::files {

namespace {

namespace env_rows = shared::env_rows;
using cli::Command;

// Row order is the help order and matches the FilesCommand variant: create, get, list. Only list
// has the ls alias and its own after-help; create and get reuse the group's.
constexpr cli::SubcommandRow<FilesCommand> kFilesRows[] = {
    cli::leaf<FilesCommand, CreateArgs>("create",
                                        [](Command c) {
                                          return std::move(c)
                                              .about("Create a file upload from stdin or an external URL")
                                              .after_help(files_after_help());
                                        }),
    cli::leaf<FilesCommand, GetArgs>(
        "get", [](Command c) { return std::move(c).about("Retrieve a file upload by id").after_help(files_after_help()); }),
    cli::leaf<FilesCommand, ListArgs>(
        "list",
        [](Command c) { return std::move(c).about("List file uploads").alias("ls").after_help(list_after_help()); }),
};
// Both files_command_augment and files_command_from_matches use this table, so a new row is
// registered and parsed together.
constexpr cli::SubcommandTable<FilesCommand> kFilesTable{kFilesRows};

}  // namespace

std::string files_after_help() {
  // The notes describe staged multipart uploads, the stderr progress bar and the first-page-only
  // listing. The environment rows cover the API URLs, token override, version, and cache and
  // config locations.
  return cli::join_sections({
      cli::text_section("Examples:",
                        {
                            "brv files create < file.png",
                            "brv files create --filename photo.png --content-type image/png < /tmp/blob",
                            "brv files create --external-url https://example.com/images/photo.png",
                            "brv files get <upload-id>",
                            "brv files list",
                        }),
      cli::text_section(
          "Notes:",
          {
              "- `brv files create` always stages stdin bytes as a multipart upload.",
              "- `brv files create` is quiet on success except for the TTY progress bar on byte uploads.",
              "- `--external-url` creates an external-url upload instead of reading stdin.",
              "- `brv files list` currently returns only the first page; pagination is not implemented yet.",
              "- Byte uploads show a progress bar on stderr when stderr is a TTY.",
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

std::string list_after_help() {
  // The list help adds a pagination section and has a shorter environment list, without
  // kEnvOtherCommands, kXdgCache and kXdgConfigAuth.
  return cli::join_sections({
      cli::text_section("Pagination:",
                        {
                            "`brv files list` currently returns only the first page of results.",
                            "Follow-up pagination flags and auto-pagination are not implemented yet.",
                        }),
      cli::env_section("Environment Variables:",
                       {
                           env_rows::kApiBaseUrlPublic,
                           env_rows::kApiDocsBaseUrl,
                           env_rows::kApiTokenOverride,
                           env_rows::kApiVersion,
                           env_rows::kHomeCacheAndConfig,
                       },
                       28),
  });
}

cli::Command files_command_augment(cli::Command files) {
  // The files node gets files_after_help, then the three subcommands, then the group settings from
  // subcommand_group.
  return cli::subcommand_group(cli::add_subcommands(std::move(files).after_help(files_after_help()), kFilesTable));
}

cli::ParseResult<FilesCommand> files_command_from_matches(const cli::Matches& matches) {
  // Reads the matched subcommand back into its FilesCommand alternative through the same rows.
  return cli::read_subcommand(matches, kFilesTable);
}

}  // namespace brv::commands::files
