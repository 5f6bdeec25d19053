#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/bind.h"
#include "cli/command.h"
#include "cli/matches.h"
#include "commands/context_fwd.h"
#include "output/output_flags.h"

// The env subcommands (`set`, `list`, `unset`, `pull`, `push`) of a worker's
// remote environment variables, defined once and mounted as `workers env`
// and as `apps env`. Each run declared here is the one of `workers env`
// (commands/shared/env/env_command.cc): the environment check, then the
// subcommand against the workers project file. `apps env` will call
// shared::env::run_env with its own target.
namespace brv::commands::shared::env {

namespace set {
struct Args {
  std::optional<std::string> worker_id{};
  std::vector<std::string> vars{};  // at least one, as typed ("KEY=VALUE" is not checked here)
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};
Status run(Context& ctx, const Args& args);
}  // namespace set

namespace list {
struct Args {
  std::optional<std::string> worker_id{};
  output::OutputFlags output{};
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};
Status run(Context& ctx, const Args& args);
}  // namespace list

namespace unset {
struct Args {
  std::optional<std::string> worker_id{};
  std::string key{};
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};
Status run(Context& ctx, const Args& args);
}  // namespace unset

namespace pull {
struct Args {
  std::optional<std::string> worker_id{};
  std::filesystem::path file = ".env";
  bool no_file = false;
  bool yes = false;
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};
Status run(Context& ctx, const Args& args);
}  // namespace pull

namespace push {
struct Args {
  std::optional<std::string> worker_id{};
  std::filesystem::path file = ".env";
  bool yes = false;
  bool file_named = false;  // `file` was given on the command line, not the default
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};
Status run(Context& ctx, const Args& args);
}  // namespace push

}  // namespace brv::commands::shared::env

namespace brv::commands::shared {

// One alternative per subcommand, in help order: Set, List, Unset, Pull, Push.
using EnvCommand = std::variant<env::set::Args, env::list::Args, env::unset::Args, env::pull::Args, env::push::Args>;

// Adds the five subcommands to the parent `env`. The parent's about and its
// required-subcommand settings are the caller's.
cli::Command env_commands_augment(cli::Command parent);

// Reads the chosen subcommand of the parent `env`.
cli::ParseResult<EnvCommand> env_commands_from_matches(const cli::Matches& matches);

// The long-help text of the env subcommands under `workers env` (the one the
// workers commands share), and the one they carry under `apps env`.
std::string workers_env_long_help();
std::string apps_env_long_help();

}  // namespace brv::commands::shared
