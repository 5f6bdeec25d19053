#pragma once

#include <string>
#include <variant>

#include "cli/command.h"
#include "cli/matches.h"
#include "commands/brivel_as_code/new_args.h"
#include "commands/brivel_as_code/state_args.h"

// The `brv brivel-as-code` group: its subcommands and the record of the one
// chosen.
namespace brv::commands::brivel_as_code {

// `state list`, `state show`, `state rm`.
using AsCodeStateCommand = std::variant<StateListArgs, StateShowArgs, StateRmArgs>;

// `new`, `apply`, `list`, `state`: one alternative each, in help order.
using AsCodeCommand = std::variant<new_::Args, ApplyArgs, StateListArgs, AsCodeStateCommand>;

// The after-help of `brv brivel-as-code` and of `apply`.
std::string as_code_after_help();

// Adds the subcommands, the group settings and the after-help to the
// `brivel-as-code` node; its about text is the caller's.
cli::Command as_code_command_augment(cli::Command command);
cli::ParseResult<AsCodeCommand> as_code_commands_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::brivel_as_code
