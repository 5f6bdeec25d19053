#pragma once

#include <string>
#include <variant>

#include "cli/command.h"
#include "cli/matches.h"
#include "commands/skills/skills_args.h"

// The command tree below `brv skills` and the parsed skills command.
namespace brv::commands::skills {

// One alternative per subcommand, in help order: download, upload, create.
using SkillsCommand = std::variant<download::Args, upload::Args, create::Args>;

// The after-help of `brv skills` and of each of its subcommands.
std::string skills_after_help();

// Adds the subcommands, the group settings and the after-help to the
// `skills` node; its about text and visibility are the caller's.
cli::Command skills_command_augment(cli::Command skills);

cli::ParseResult<SkillsCommand> skills_command_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::skills
