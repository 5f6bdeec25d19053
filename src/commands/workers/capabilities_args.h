#pragma once

#include <optional>
#include <string>
#include <variant>

#include "cli/command.h"
#include "cli/matches.h"

// `brv workers capabilities`: the group and its one subcommand `list` (`ls`).
namespace brv::commands::workers {

namespace capabilities::list {
struct Args {
  std::optional<std::string> worker_id{};  // dashed UUID as typed; absent: from the project file
  bool json = false;
  bool plain = false;

  bool operator==(const Args&) const = default;
};
}  // namespace capabilities::list

// One alternative per subcommand: List.
using CapabilitiesCommand = std::variant<capabilities::list::Args>;

// The `capabilities` group node with its settings, about and subcommands.
cli::Command capabilities_command();

// Adds the arguments and long-help text of `capabilities list`.
cli::Command capabilities_list_args_augment(cli::Command command);
cli::ParseResult<capabilities::list::Args> capabilities_list_args_from_matches(const cli::Matches& matches);

// Reads the chosen subcommand of `capabilities`.
cli::ParseResult<CapabilitiesCommand> capabilities_commands_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::workers
