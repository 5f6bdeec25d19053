#pragma once

#include <string>
#include <variant>

#include "cli/command.h"
#include "cli/matches.h"
#include "commands/pages/pages_args.h"

// The command tree below `brv pages` and the parsed pages command.
namespace brv::commands::pages {

// One alternative per subcommand, in help order: trash, get, create, edit.
using PagesCommand = std::variant<TrashArgs, GetArgs, CreateArgs, UpdateArgs>;

// The after-help of `brv pages` and of each of its subcommands.
std::string pages_after_help();

// Adds the subcommands, the after-help and the group settings to the
// `pages` node; its about text is the caller's.
cli::Command pages_command_augment(cli::Command pages);

cli::ParseResult<PagesCommand> pages_command_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::pages
