#pragma once

#include <optional>
#include <string>
#include <variant>

#include "cli/bind.h"
#include "cli/command.h"
#include "cli/matches.h"
#include "commands/context_fwd.h"
#include "output/output_flags.h"
#include "commands/shared/pagination.h"

// The subcommands of `brv workers runs`: `list` (alias `ls`), a page of a
// worker's runs, and `logs`, the logs of one run.
namespace brv::commands::workers::runs {

namespace list {
struct Args {
  std::optional<std::string> worker_id{};  // positional only; dashed UUID as typed
  shared::PaginationArgs pagination{};
  output::OutputFlags output{};
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// The environment check, worker ID, credentials (no sign-in), one list
// request; then the page as JSON, plain lines or a table (failed runs in
// red), and on standard error the hint to the next page when there is one.
Status run(Context& ctx, const Args& args);
}  // namespace list

namespace logs {
struct Args {
  std::optional<std::string> worker_id{};  // `--worker-id` only
  std::string run_id{};                    // dashed UUID as typed
  output::OutputFlags output{};
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// The environment check, the run ID check, worker ID, credentials, one logs
// request; then the response as JSON, or the log text exactly as received.
Status run(Context& ctx, const Args& args);
}  // namespace logs

// One alternative per subcommand, in help order.
using RunsCommand = std::variant<list::Args, logs::Args>;

// Adds `list` and `logs` to the parent `runs`; the parent's about and its
// required-subcommand settings are the caller's.
cli::Command runs_commands_augment(cli::Command parent);
cli::ParseResult<RunsCommand> runs_commands_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::workers::runs
