#pragma once

#include <optional>
#include <string>
#include <variant>

#include "cli/bind.h"
#include "cli/command.h"
#include "cli/matches.h"
#include "commands/context_fwd.h"
#include "output/output_flags.h"

// The subcommand of `brv workers capabilities`: `list` (alias `ls`).
namespace brv::commands::workers::capabilities {

namespace list {
struct Args {
  std::optional<std::string> worker_id{};  // positional only; dashed UUID as typed
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// Worker ID, credentials, client, one list request; then the capability
// list alone as pretty JSON, "kind<TAB>key" lines or the table.
Status run(Context& ctx, const Args& args);
}  // namespace list

// One alternative per subcommand: List.
using CapabilitiesCommand = std::variant<list::Args>;

// Adds `list` to the parent `capabilities`; the parent's about and its
// required-subcommand settings are the caller's.
cli::Command capabilities_commands_augment(cli::Command parent);
cli::ParseResult<CapabilitiesCommand> capabilities_commands_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::workers::capabilities
