/*
 * Builds the `brv pages` command tree from one constant table of subcommand rows. Each row pairs a
 * subcommand name with its argument type and a function that sets its about text and attaches the
 * shared after-help. pages_command_augment attaches that help and the table's subcommands to the
 * parent node. pages_command_from_matches reads parsed matches back through the same table into a
 * PagesCommand, so the registered names and the alternative chosen on read come from one place.
 */
#include "commands/pages/pages_tree.h"

#include "cli/epilogue.h"
#include "cli/subcommand_table.h"
#include "commands/shared/env_help_rows.h"

namespace brv::commands::pages {

namespace {

namespace env_rows = shared::env_rows;
using cli::Command;

// The group node and every subcommand get the same after-help text, which pages_after_help
// rebuilds on each call.
Command with_pages_help(Command command) { return std::move(command).after_help(pages_after_help()); }

// Each row names a subcommand, the argument type it parses into (one of PagesCommand's
// alternatives) and how its Command node is configured.
constexpr cli::SubcommandRow<PagesCommand> kPagesRows[] = {
    cli::leaf<PagesCommand, TrashArgs>("trash",
                                       [](Command c) { return with_pages_help(std::move(c).about("Trash a page")); }),
    cli::leaf<PagesCommand, GetArgs>(
        "get", [](Command c) { return with_pages_help(std::move(c).about("Retrieve a page as Markdown")); }),
    cli::leaf<PagesCommand, CreateArgs>(
        "create", [](Command c) { return with_pages_help(std::move(c).about("Create a page from Markdown content")); }),
    cli::leaf<PagesCommand, UpdateArgs>("edit",
                                        [](Command c) {
                                          // `update` is still accepted as a hidden alias of
                                          // `edit`, and both parse into UpdateArgs.
                                          return with_pages_help(
                                              std::move(c).about("Edit a page's content from Markdown").hidden_alias(
                                                  "update"));
                                        }),
};
// Used both to register the subcommands and to read the chosen one back, so the names in both
// directions stay in step.
constexpr cli::SubcommandTable<PagesCommand> kPagesTable{kPagesRows};

}  // namespace

// The doubled backslash in the create example leaves a literal `\n` in the help text, as a user
// would type it in the shell.
std::string pages_after_help() {
  return cli::join_sections({
      cli::text_section("Scope:",
                        {"`brv pages` supports retrieving, creating, and editing pages as Markdown content."}),
      cli::text_section(
          "Examples:",
          {
              "brv pages get <page-id>",
              "brv pages get <page-id> --json",
              "brv pages create --content '# Title\\n\\nBody'",
              "brv pages create --parent data-source:01234567-89ab-cdef-0123-456789abcdef < page.md",
              "brv pages create                                                           # opens $EDITOR",
              "brv pages edit <page-id> --content '# Updated body'",
              "brv pages edit <page-id> < page.md",
              "brv pages edit <page-id>                                                   # opens $EDITOR",
          }),
      cli::text_section(
          "Notes:",
          {
              "- `brv pages get` prints page Markdown with page properties prepended as frontmatter by default.",
              "- `brv pages create` and `brv pages edit` strip a leading frontmatter block from input, so `get` "
              "output can be fed back in. On create, a frontmatter `title` sets the page title; other frontmatter "
              "properties are ignored.",
              "- If `brv pages get` returns truncated Markdown, stderr will suggest using `--json` to inspect "
              "`unknown_block_ids`.",
              "- Provide Markdown with `--content`, stdin, or interactively via `$EDITOR`.",
              "- `--parent` (create only) is optional: `page:<id>`, `database:<id>`, or `data-source:<id>`.",
              "- When no content source is given in a TTY, `$VISUAL` / `$EDITOR` / `vi` is opened.",
              "- For properties, templates, or the full Pages API surface, use `brv api v1/pages`.",
          }),
      cli::env_section(
          "Environment Variables:",
          {
              {"EDITOR", "Editor opened for interactive Markdown editing (fallback: vi)"},
              {"VISUAL", "Preferred editor (checked before $EDITOR)"},
              env_rows::kApiBaseUrlPublic,
              env_rows::kApiDocsBaseUrl,
              {"BRIVEL_API_TOKEN", "Public API integration token for authentication (required today for `brv pages`)"},
              env_rows::kApiVersion,
              env_rows::kEnvOtherCommands,
              env_rows::kHomeCacheAndConfig,
              env_rows::kXdgCache,
              env_rows::kXdgConfigAuth,
          },
          28),
  });
}

cli::Command pages_command_augment(cli::Command pages) {
  // The help is attached to the pages node first; the table's subcommands are then added, and the
  // group settings are applied to the result.
  return cli::subcommand_group(cli::add_subcommands(with_pages_help(std::move(pages)), kPagesTable));
}

cli::ParseResult<PagesCommand> pages_command_from_matches(const cli::Matches& matches) {
  // Maps whichever subcommand matched back to its row and parses its arguments into the matching
  // PagesCommand alternative.
  return cli::read_subcommand(matches, kPagesTable);
}

}  // namespace brv::commands::pages
