#pragma once

#include <optional>
#include <string>
#include <variant>

#include "cli/bind.h"
#include "cli/command.h"
#include "cli/matches.h"
#include "commands/context_fwd.h"
#include "commands/shared/enumerations.h"
#include "output/output_flags.h"
#include "commands/shared/pagination.h"

// The subcommands of `brv apps workflows runs`: `list` (alias `ls`), `get`,
// `logs`, `attempts` and `cancel`, each with its run. Run and worker IDs are
// dashed UUIDs kept as typed; an attempt run ID is kept lower-cased.
namespace brv::commands::apps::workflows::runs {

// `--status`: one of running, waiting, success, error, cancelled, exactly.
using WorkflowRunStatus = shared::RunStatusArg;

namespace list {
struct Args {
  std::optional<std::string> workflow_key{};  // any text
  std::optional<WorkflowRunStatus> status{};
  std::optional<std::string> worker_id{};
  shared::PaginationArgs pagination{};
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

Status run(Context& ctx, const Args& args);
}  // namespace list

namespace get {
struct Args {
  std::string run_id{};
  std::optional<std::string> worker_id{};
  std::optional<std::string> attempt{};  // lower case
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

Status run(Context& ctx, const Args& args);
}  // namespace get

namespace logs {
struct Args {
  std::string run_id{};
  std::optional<std::string> worker_id{};
  bool follow = false;                   // never with --json or --attempt
  std::optional<std::string> attempt{};  // lower case
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// The follow paragraph, one empty line, the apps environment-variable list.
std::string after_help();

Status run(Context& ctx, const Args& args);
}  // namespace logs

namespace attempts {
struct Args {
  std::string run_id{};
  std::optional<std::string> worker_id{};
  shared::PaginationArgs pagination{};
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

Status run(Context& ctx, const Args& args);
}  // namespace attempts

namespace cancel {
struct Args {
  std::string run_id{};
  std::optional<std::string> worker_id{};
  bool yes = false;
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

Status run(Context& ctx, const Args& args);
}  // namespace cancel

// One alternative per subcommand, in help order: List, Get, Logs, Attempts, Cancel.
using RunsCommand = std::variant<list::Args, get::Args, logs::Args, attempts::Args, cancel::Args>;

// Adds the five subcommands to the parent `runs`, whose about and
// required-subcommand settings are the caller's.
cli::Command runs_commands_augment(cli::Command parent);
cli::ParseResult<RunsCommand> runs_commands_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::apps::workflows::runs
