/*
 * Declares the command-line arguments of each pages subcommand by binding an argument description
 * to each field of its record. The ID and `--content` descriptions are shared through two helpers,
 * while `--brivel-version` and the output flags come from shared builders.
 */
#include "commands/pages/pages_args.h"

#include "commands/shared/brivel_version_arg.h"
#include "commands/shared/output_mode_args.h"
#include "commands/shared/value_adapters.h"

namespace brv::commands::pages {

namespace {

// Shared by trash, get and edit; the positional is required, so parsing fails when no page ID is
// given.
cli::Arg page_id_positional(std::string help) {
  return cli::Arg::positional("page_id").value_name("PAGE_ID").required().help(std::move(help));
}

// Not required, so the record's `content` stays empty when the option is missing; create and edit
// pass only their own help text.
cli::Arg content_arg(std::string help) {
  return cli::Arg::option("content").value_name("MARKDOWN").help(std::move(help));
}

}  // namespace

cli::Bindings<TrashArgs> TrashArgs::command_line() {
  return {
      cli::bind(&TrashArgs::page_id, page_id_positional("The ID of the page to trash")),
      cli::bind(&TrashArgs::yes, cli::Arg::flag("yes").help("Skip confirmation prompt")),
      cli::bind(&TrashArgs::brivel_version, shared::brivel_version_arg()),
  };
}

// get binds a JSON switch only, not the full output flags that create and edit take.
cli::Bindings<GetArgs> GetArgs::command_line() {
  return {
      cli::bind(&GetArgs::page_id, page_id_positional("Page ID to retrieve")),
      cli::bind(&GetArgs::json, shared::json_only_arg()),
      cli::bind(&GetArgs::brivel_version, shared::brivel_version_arg()),
  };
}

// The value of `--parent` goes through parse_page_parent while arguments are parsed, so a
// malformed parent is refused before the command runs.
cli::Bindings<CreateArgs> CreateArgs::command_line() {
  return {
      cli::bind(&CreateArgs::parent,
                cli::Arg::option("parent")
                    .value_name("PARENT")
                    .value_parser(shared::as_value_parser(&parse_page_parent))
                    .help("Optional parent target, for example `page:<id>`, `database:<id>`, or `data-source:<id>`")),
      cli::bind(&CreateArgs::content, content_arg("Markdown content to create in the page")),
      cli::bind(&CreateArgs::brivel_version, shared::brivel_version_arg()),
      cli::bind(&CreateArgs::output, shared::output_flags()),
  };
}

// edit stores its arguments in UpdateArgs; only this record has the flag that allows deleting
// content.
cli::Bindings<UpdateArgs> UpdateArgs::command_line() {
  return {
      cli::bind(&UpdateArgs::page_id, page_id_positional("Page ID to edit")),
      cli::bind(&UpdateArgs::content, content_arg("Markdown content to replace the page with")),
      cli::bind(&UpdateArgs::allow_deleting_content,
                cli::Arg::flag("allow_deleting_content")
                    .help("Allow deletion of child pages and databases during the content edit")),
      cli::bind(&UpdateArgs::brivel_version, shared::brivel_version_arg()),
      cli::bind(&UpdateArgs::output, shared::output_flags()),
  };
}

}  // namespace brv::commands::pages
