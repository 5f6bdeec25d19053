#pragma once

#include <variant>

#include "cli/command.h"
#include "cli/matches.h"
#include "commands/as_code/new_args.h"

// The `brv brivel-as-code` group: its subcommands and the record of the one
// chosen. `apply`, `list` and `state` join the variant with their modules.
namespace brv::commands::as_code {

using AsCodeCommand = std::variant<new_::Args>;

cli::Command as_code_command_augment(cli::Command command);
cli::ParseResult<AsCodeCommand> as_code_commands_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::as_code
