#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "cli/command.h"
#include "cli/matches.h"
#include "ids/parsed_arg.h"

// `brv workers sync`: `pause`, `resume`, `trigger`, the `state` group
// (`get`, `reset`), `status`, and the hidden older spellings `dry-run` and
// `force-run` of `trigger`.
namespace brv::commands::workers {

namespace sync {
namespace pause {
struct Args {
  std::string key{};                       // the sync to pause
  std::optional<std::string> worker_id{};  // `--worker-id`, dashed UUID as typed
  bool json = false;
  bool plain = false;

  bool operator==(const Args&) const = default;
};
}  // namespace pause

namespace resume {
struct Args {
  std::string key{};                       // the sync to resume
  std::optional<std::string> worker_id{};  // `--worker-id`, dashed UUID as typed
  bool json = false;
  bool plain = false;

  bool operator==(const Args&) const = default;
};
}  // namespace resume

namespace trigger {
struct Args {
  std::string key{};                       // the syncable capability to run
  std::optional<std::string> worker_id{};  // `--worker-id`, dashed UUID as typed
  bool preview = false;                  // invoke the callback without writing to the target
  std::optional<std::string> context{};    // JSON cursor text as typed; only with `preview`
  bool local = false;                    // run locally with tsx; only with `preview`
  std::optional<std::filesystem::path> dotenv{};  // only with `local`; absent: the command loads .env
  bool no_dotenv = false;                       // only with `local`
  bool json = false;
  bool plain = false;

  bool operator==(const Args&) const = default;
};
}  // namespace trigger

namespace status {
inline constexpr std::uint64_t kDefaultInterval = 2;

struct Args {
  std::optional<std::string> worker_id{};       // `--worker-id`, dashed UUID as typed
  std::optional<std::string> capability_key{};  // only this capability
  bool json = false;
  bool plain = false;
  bool no_watch = false;                      // print once instead of the live view
  std::uint64_t interval = kDefaultInterval;  // seconds between polls; 0 allowed

  bool operator==(const Args&) const = default;
};
}  // namespace status

namespace state {
namespace get {
struct Args {
  std::optional<std::string> worker_id{};  // `--worker-id`, dashed UUID as typed
  std::string key{};
  bool json = false;

  bool operator==(const Args&) const = default;
};
}  // namespace get

namespace reset {
struct Args {
  std::optional<std::string> worker_id{};  // `--worker-id`, dashed UUID as typed
  std::string key{};

  bool operator==(const Args&) const = default;
};
}  // namespace reset
}  // namespace state
}  // namespace sync

// Hidden `sync dry-run`: `trigger --preview` under its older name.
struct DryRunArgs {
  std::string key{};
  std::optional<std::string> worker_id{};
  std::optional<std::string> context{};  // JSON cursor text as typed

  bool operator==(const DryRunArgs&) const = default;
};

// Hidden `sync force-run`: `trigger` under its older name.
struct ForceRunArgs {
  std::optional<std::string> worker_id{};
  std::string key{};

  bool operator==(const ForceRunArgs&) const = default;
};

// One alternative per subcommand of `sync state`: Get, Reset.
using StateCommand = std::variant<sync::state::get::Args, sync::state::reset::Args>;

// One alternative per subcommand of `sync`, in definition order:
// Pause, Resume, Trigger, State, Status, DryRun, ForceRun.
using SyncCommand = std::variant<sync::pause::Args, sync::resume::Args, sync::trigger::Args, StateCommand,
                                 sync::status::Args, DryRunArgs, ForceRunArgs>;

// The `sync` group node with its settings, about and subcommands.
cli::Command sync_command();

cli::Command sync_pause_args_augment(cli::Command command);
cli::Command sync_resume_args_augment(cli::Command command);
cli::Command sync_trigger_args_augment(cli::Command command);
cli::Command sync_status_args_augment(cli::Command command);
cli::Command dry_run_args_augment(cli::Command command);
cli::Command force_run_args_augment(cli::Command command);
// Adds `get` and `reset` to the `state` node.
cli::Command state_commands_augment(cli::Command command);

cli::ParseResult<sync::pause::Args> sync_pause_args_from_matches(const cli::Matches& matches);
cli::ParseResult<sync::resume::Args> sync_resume_args_from_matches(const cli::Matches& matches);
cli::ParseResult<sync::trigger::Args> sync_trigger_args_from_matches(const cli::Matches& matches);
cli::ParseResult<sync::status::Args> sync_status_args_from_matches(const cli::Matches& matches);
cli::ParseResult<DryRunArgs> dry_run_args_from_matches(const cli::Matches& matches);
cli::ParseResult<ForceRunArgs> force_run_args_from_matches(const cli::Matches& matches);
cli::ParseResult<StateCommand> state_commands_from_matches(const cli::Matches& matches);

// Reads the chosen subcommand of `sync`.
cli::ParseResult<SyncCommand> sync_commands_from_matches(const cli::Matches& matches);

// `--interval`: an unsigned decimal integer (an optional leading '+'), 0 included.
ids::ParsedArg<std::uint64_t> parse_interval(std::string_view text);

// `--dotenv`: any path but an empty one, kept as typed (not necessarily UTF-8).
ids::ParsedArg<std::filesystem::path> parse_dotenv_path(std::string_view text);

}  // namespace brv::commands::workers
