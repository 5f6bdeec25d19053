#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "cli/bind.h"
#include "cli/command.h"
#include "cli/matches.h"
#include "commands/context_fwd.h"
#include "output/output_flags.h"
#include "ids/parsed_arg.h"

// The subcommands of `brv workers sync`: `pause`, `resume`, `trigger`, the
// `state` group (`get`, `reset`), `status`, and the hidden older spellings
// `dry-run` and `force-run` of `trigger`.
namespace brv::commands::workers::sync {

namespace pause {
struct Args {
  std::string key{};                       // the sync to pause
  std::optional<std::string> worker_id{};  // `--worker-id` only; dashed UUID as typed
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

Status run(Context& ctx, const Args& args);
}  // namespace pause

namespace resume {
struct Args {
  std::string key{};                       // the sync to resume
  std::optional<std::string> worker_id{};  // `--worker-id` only; dashed UUID as typed
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// After the switch, looks up the capability's database link (a second
// request whose failure only means there is no link).
Status run(Context& ctx, const Args& args);
}  // namespace resume

namespace trigger {
struct Args {
  std::string key{};                       // the syncable capability to run
  std::optional<std::string> worker_id{};  // `--worker-id` only; dashed UUID as typed
  bool preview = false;                    // invoke the callback without writing to the target
  std::optional<std::string> context{};    // JSON cursor text as typed; only with `preview`
  bool local = false;                      // run locally with tsx; only with `preview`
  std::optional<std::filesystem::path> dotenv{};  // only with `local`; absent: the command loads .env
  bool no_dotenv = false;                         // only with `local`
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// The command: the environment check, then the trigger of sync/trigger.h
// with the local run of `brv workers exec --local`.
Status run(Context& ctx, const Args& args);
}  // namespace trigger

namespace status {
inline constexpr std::uint64_t kDefaultInterval = 2;

struct Args {
  std::optional<std::string> worker_id{};       // `--worker-id` only; dashed UUID as typed
  std::optional<std::string> capability_key{};  // only this capability
  output::OutputFlags output{};
  bool no_watch = false;                      // print once instead of the live view
  std::uint64_t interval = kDefaultInterval;  // seconds between polls; 0 allowed

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// Returns in watch mode only when a later poll fails (its error, after the
// cursor is shown again); Ctrl+C shows the cursor and ends the process as
// the signal does.
Status run(Context& ctx, const Args& args);
}  // namespace status

namespace state {
namespace get {
struct Args {
  std::optional<std::string> worker_id{};  // `--worker-id` only; dashed UUID as typed
  std::string key{};
  bool json = false;  // there is no `--plain`

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// JSON on standard output, else the styled state text on standard error.
Status run(Context& ctx, const Args& args);
}  // namespace get

namespace reset {
// No output mode and no confirmation flag.
struct Args {
  std::optional<std::string> worker_id{};  // `--worker-id` only; dashed UUID as typed
  std::string key{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// A response whose `success` is false is the API error "Failed to reset
// sync state: the platform reported no success.".
Status run(Context& ctx, const Args& args);
}  // namespace reset

// One alternative per subcommand: Get, Reset.
using StateCommand = std::variant<get::Args, reset::Args>;

// Adds `get` and `reset` to the parent `state`, whose about and settings are
// the caller's.
cli::Command state_commands_augment(cli::Command parent);
cli::ParseResult<StateCommand> state_commands_from_matches(const cli::Matches& matches);
}  // namespace state

// Hidden `sync dry-run`: `trigger --preview` under its older name.
struct DryRunArgs {
  std::string key{};
  std::optional<std::string> worker_id{};
  std::optional<std::string> context{};  // JSON cursor text as typed

  bool operator==(const DryRunArgs&) const = default;
  static cli::Bindings<DryRunArgs> command_line();
};

// Hidden `sync force-run`: `trigger` under its older name.
struct ForceRunArgs {
  std::optional<std::string> worker_id{};
  std::string key{};

  bool operator==(const ForceRunArgs&) const = default;
  static cli::Bindings<ForceRunArgs> command_line();
};

// The hidden spellings run `trigger`: trigger::run(ctx, from_dry_run(args)),
// and the same of from_force_run (sync/trigger.h).
Status run(Context& ctx, const DryRunArgs& args);
Status run(Context& ctx, const ForceRunArgs& args);

// One alternative per subcommand, in definition order:
// Pause, Resume, Trigger, State, Status, DryRun, ForceRun.
using SyncCommand = std::variant<pause::Args, resume::Args, trigger::Args, state::StateCommand, status::Args,
                                 DryRunArgs, ForceRunArgs>;

// Adds the subcommands to the parent `sync` (the two older spellings
// hidden); the parent's about and its required-subcommand settings are the
// caller's.
cli::Command sync_commands_augment(cli::Command parent);
cli::ParseResult<SyncCommand> sync_commands_from_matches(const cli::Matches& matches);

// `--interval`: an unsigned decimal integer (an optional leading '+'), 0 included.
ids::ParsedArg<std::uint64_t> parse_interval(std::string_view text);

// `--dotenv`: any path but an empty one, kept as typed (not necessarily UTF-8).
ids::ParsedArg<std::filesystem::path> parse_dotenv_path(std::string_view text);

}  // namespace brv::commands::workers::sync
