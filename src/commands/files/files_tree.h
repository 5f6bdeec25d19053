#pragma once

#include <string>
#include <variant>

#include "cli/command.h"
#include "cli/matches.h"
#include "commands/files/files_args.h"

// The command tree below `brv files` and the parsed files command.
namespace brv::commands::files {

// One alternative per subcommand, in help order: create, get, list.
using FilesCommand = std::variant<CreateArgs, GetArgs, ListArgs>;

// The after-help of `brv files`, `files create` and `files get`.
std::string files_after_help();
// The after-help of `brv files list`.
std::string list_after_help();

// Adds the subcommands, the after-help and the group settings to the
// `files` node; its about text is the caller's.
cli::Command files_command_augment(cli::Command files);

cli::ParseResult<FilesCommand> files_command_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::files
