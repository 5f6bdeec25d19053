#pragma once

#include <string>
#include <variant>

#include "cli/command.h"
#include "cli/matches.h"
#include "commands/tools/tools_args.h"

// The command tree below `brv tools` and the parsed tools command.
namespace brv::commands::tools {

// One alternative per subcommand, in help order: call, list.
using ToolsCommand = std::variant<CallArgs, ListArgs>;

// The after-help of `tools call` and `tools list`: their environment variables.
std::string tools_after_help();

// Adds the subcommands to the `tools` node; its about text, settings and
// visibility are the caller's.
cli::Command tools_commands_augment(cli::Command tools);

cli::ParseResult<ToolsCommand> tools_commands_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::tools
