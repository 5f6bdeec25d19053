#pragma once

#include <variant>

#include "cli/command.h"
#include "cli/matches.h"
#include "commands/apps/project_args.h"
#include "commands/apps/workflows/workflows_args.h"
#include "commands/shared/env/env_args.h"

// The command tree below `brv apps` and the parsed apps command.
namespace brv::commands::apps {

// One alternative per subcommand, in help order: New (also as the hidden
// alias `init`), Link, Deploy, Setup, Env (the env commands shared with
// `workers`), Workflows.
using AppsCommand = std::variant<new_::Args, link::Args, deploy::Args, setup::Args, shared::EnvCommand,
                                 workflows::WorkflowsCommand>;

// Adds the subcommands below the given `apps` node, in help order. The
// node's own about and settings are the caller's. Stateless: the parse and
// the completion engine each build a tree.
cli::Command apps_commands_augment(cli::Command apps);

// Reads the matches of `apps` into the chosen command.
cli::ParseResult<AppsCommand> apps_commands_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::apps
