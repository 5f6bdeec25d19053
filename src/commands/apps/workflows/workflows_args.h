#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <variant>

#include "cli/bind.h"
#include "cli/command.h"
#include "cli/matches.h"
#include "commands/context_fwd.h"
#include "commands/apps/workflows/runs/runs_args.h"
#include "output/output_flags.h"

// The subcommands of `brv apps workflows`: `list` (alias `ls`), `get`,
// `pause`, `resume`, `trigger` and the `runs` group, each leaf with its run.
// Worker IDs are dashed UUIDs kept as typed.
namespace brv::commands::apps::workflows {

namespace list {
struct Args {
  std::optional<std::string> worker_id{};
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

Status run(Context& ctx, const Args& args);
}  // namespace list

namespace get {
struct Args {
  std::string workflow_key{};
  std::optional<std::string> worker_id{};
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

Status run(Context& ctx, const Args& args);
}  // namespace get

// The record of both `pause` and `resume`.
namespace pause {
struct Args {
  std::string workflow_key{};
  std::optional<std::string> worker_id{};
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};
}  // namespace pause

// Which of the two was chosen is the alternative, not a field.
struct Pause {
  pause::Args args{};
  bool operator==(const Pause&) const = default;
  static cli::Bindings<Pause> command_line();
};
struct Resume {
  pause::Args args{};
  bool operator==(const Resume&) const = default;
  static cli::Bindings<Resume> command_line();
};

Status run(Context& ctx, const Pause& command);
Status run(Context& ctx, const Resume& command);

namespace trigger {
struct Args {
  std::string workflow_key{};
  std::optional<std::string> data{};  // the JSON input as typed; checked by the logic
  bool wait = false;
  std::optional<std::chrono::seconds> timeout{};  // 1 s to 720 h; only with wait
  std::optional<std::string> worker_id{};
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

Status run(Context& ctx, const Args& args);
}  // namespace trigger

// One alternative per subcommand, in help order: List, Get, Pause, Resume,
// Trigger, Runs.
using WorkflowsCommand =
    std::variant<list::Args, get::Args, Pause, Resume, trigger::Args, runs::RunsCommand>;

// Adds the subcommands to the parent `workflows`, whose about and
// required-subcommand settings are the caller's.
cli::Command workflows_commands_augment(cli::Command parent);
cli::ParseResult<WorkflowsCommand> workflows_commands_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::apps::workflows
