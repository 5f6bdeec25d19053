#pragma once

#include "cli/command.h"
#include "cli/matches.h"
#include "commands/api/api_args.h"
#include "commands/apps/apps_tree.h"
#include "commands/brivel_as_code/as_code_tree.h"
#include "commands/datasources/datasources_args.h"
#include "commands/files/files_tree.h"
#include "commands/pages/pages_tree.h"
#include "commands/ravo/ravo_tree.h"
#include "commands/skills/skills_tree.h"
#include "commands/tools/tools_tree.h"
#include "commands/workers/workers_tree.h"

// The command families below the root whose arguments their own command-line
// modules define. The root creates each family's node (name, about,
// visibility, required subcommand) and hands it to the family's builder; the
// family's reader turns the node's matches into the record the matching
// CliCommand alternative carries. Each family's record, builder and reader
// are its module's own, named here for the root.
namespace brv::main {

// `api`: the record of `brv api` (its `ls` subcommand inside).
using ApiCommand = commands::api::Args;
inline cli::Command api_command_augment(cli::Command command) {
  return commands::api::args_augment(std::move(command));
}
inline cli::ParseResult<ApiCommand> api_command_from_matches(const cli::Matches& matches) {
  return commands::api::args_from_matches(matches);
}

// `files`
using commands::files::FilesCommand;
using commands::files::files_command_augment;
using commands::files::files_command_from_matches;

// `pages`
using commands::pages::PagesCommand;
using commands::pages::pages_command_augment;
using commands::pages::pages_command_from_matches;

// `brivel-as-code`
using commands::brivel_as_code::AsCodeCommand;
using commands::brivel_as_code::as_code_command_augment;
using commands::brivel_as_code::as_code_commands_from_matches;

// `tools`
using commands::tools::ToolsCommand;
using commands::tools::tools_commands_augment;
using commands::tools::tools_commands_from_matches;

// `skills`
using commands::skills::SkillsCommand;
using commands::skills::skills_command_augment;
using commands::skills::skills_command_from_matches;

// `apps`
using commands::apps::AppsCommand;
using commands::apps::apps_commands_augment;
using commands::apps::apps_commands_from_matches;

// `workers`
using commands::workers::WorkersCommand;
using commands::workers::workers_commands_augment;
using commands::workers::workers_commands_from_matches;

// `ravo`
using commands::ravo::RavoCommand;
using commands::ravo::ravo_after_help;
using commands::ravo::ravo_command_augment;
using commands::ravo::ravo_command_from_matches;

// `datasources`
using commands::datasources::CreateFromRavoArgs;
using commands::datasources::QueryArgs;
using commands::datasources::ResolveArgs;
using commands::datasources::SubsetsArgs;
using commands::datasources::subsets_command_augment;
using commands::datasources::subsets_commands_from_matches;

}  // namespace brv::main
