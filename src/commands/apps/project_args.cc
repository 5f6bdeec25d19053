/*
 * Declares the command lines of the new, link, deploy and setup apps subcommands and the
 * after-help texts of new and link. Each command_line returns bindings that pair an Args member
 * with its argument definition, so the parser fills that member from the matching positional,
 * option or flag. ID value parsers reject malformed input at parse time. Completers attach the
 * dynamic sources used only by shell completion.
 */
#include "commands/apps/project_args.h"

#include "cli/epilogue.h"
#include "commands/apps/common_args.h"
#include "commands/apps/completion_hooks.h"
#include "commands/shared/env_help_rows.h"
#include "commands/shared/output_mode_args.h"
#include "commands/shared/value_adapters.h"
#include "ids/id_args.h"

namespace brv::commands::apps {

std::string new_::after_help() {
  return cli::env_section(
      "Environment Variables:",
      {{"BRIVEL_COOKBOOK_BRANCH", "brivel-cookbook branch containing the app template (default: main)"}}, 24);
}

cli::Bindings<new_::Args> new_::Args::command_line() {
  // The shared new-project flags fill one nested member, which the run copies whole. --pnpm cannot
  // be combined with the no-install flag, and the run turns install on whenever --pnpm is set.
  // --template rejects an empty value.
  return {
      cli::bind(&Args::directory, cli::Arg::positional("directory").value_kind(cli::ValueKind::Directory).help("Directory to create the app project in")),
      cli::bind(&Args::project, shared::new_project::new_project_flags()),
      cli::bind(&Args::pnpm,
                cli::Arg::flag("pnpm").conflicts_with("no_install").help("Install dependencies with pnpm")),
      cli::bind(&Args::template_, cli::Arg::option("template").non_empty().help(
                                      "Cookbook template name (default: apps-default)")),
  };
}

std::string link::after_help() {
  // Two rows come from the shared env_rows table; the other three are written here.
  return cli::env_section("Environment Variables:",
                          {
                              shared::env_rows::kAppsConfigFile,
                              shared::env_rows::kEnv,
                              {"BRIVEL_HOME", "Override the CLI state root for config and cached workspaces"},
                              {"BRIVEL_WORKSPACE_ID", "Workspace ID to link (overridden by --workspace-id)"},
                              {"XDG_CONFIG_HOME", "XDG base directory for config and cached workspaces (fallback)"},
                          },
                          28);
}

cli::Bindings<link::Args> link::Args::command_line() {
  // The app ID is required and must pass the app-ID parser before the run starts. --workspace-id
  // passes its own parser and completes from the cached workspaces.
  return {
      cli::bind(&Args::app_id, cli::Arg::positional("app_id")
                                   .required()
                                   .value_parser(shared::as_value_parser(&ids::parse_app_id_arg))
                                   .help("ID of the existing app")),
      cli::bind(&Args::workspace_id, cli::Arg::option("workspace_id")
                                         .value_parser(shared::as_value_parser(&ids::parse_workspace_id_arg))
                                         .completer(&complete_workspace_ids)
                                         .help("Workspace ID (select from signed-in workspaces if omitted)")),
  };
}

cli::Bindings<deploy::Args> deploy::Args::command_line() {
  // --name and --description carry no checks here. deploy_config refuses them on an update, and a
  // new app without them falls back to prompts or package.json.
  return {
      cli::bind(&Args::name, cli::Arg::option("name").help(
                                 "Name for a new app (required when creating, forbidden when updating)")),
      cli::bind(&Args::description, cli::Arg::option("description").help(
                                        "Description for a new app. Defaults to package.json brivel.description")),
      cli::bind(&Args::no_git,
                cli::Arg::flag("no_git").help("Disable git-based file discovery and use filesystem walking")),
      cli::bind(&Args::output, shared::output_flags()),
  };
}

cli::Bindings<setup::Args> setup::Args::command_line() {
  // setup names its app through the shared apps --worker-id option, unlike deploy, which takes the
  // app from the project file.
  return {
      cli::bind(&Args::worker_id, app_worker_id_option()),
      cli::bind(&Args::output, shared::output_flags()),
  };
}

}  // namespace brv::commands::apps
