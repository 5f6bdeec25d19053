#pragma once

#include <optional>
#include <string>
#include <variant>

#include "cli/bind.h"
#include "cli/command.h"
#include "cli/matches.h"
#include "commands/context_fwd.h"
#include "output/output_flags.h"

// The subcommands of `brv workers databases`: `attach`, `detach` and `list`
// (alias `ls`) of the databases a worker declares and their bindings.
namespace brv::commands::workers::databases {

namespace attach {
struct Args {
  std::string database_key{};              // as declared in the worker manifest
  std::string database{};                  // data source ID, lower-case dashed (also from a link)
  std::optional<std::string> worker_id{};  // `--worker-id`, dashed UUID as typed
  bool yes = false;
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

Status run(Context& ctx, const Args& args);
}  // namespace attach

namespace detach {
// Exactly one of `database_key` and `data_source` is present after a parse.
struct Args {
  std::optional<std::string> database_key{};
  std::optional<std::string> data_source{};  // lower-case dashed (also from a link)
  std::optional<std::string> worker_id{};    // `--worker-id`, dashed UUID as typed
  bool yes = false;
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

Status run(Context& ctx, const Args& args);
}  // namespace detach

namespace list {
struct Args {
  std::optional<std::string> worker_id{};  // positional, dashed UUID as typed
  output::OutputFlags output{};

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

Status run(Context& ctx, const Args& args);
}  // namespace list
// One alternative per subcommand: Attach, Detach, List.
using DatabasesCommand = std::variant<attach::Args, detach::Args, list::Args>;

// Adds `attach`, `detach` and `list` to the parent `databases`; the parent's
// about and its required-subcommand settings are the caller's.
cli::Command databases_commands_augment(cli::Command parent);
cli::ParseResult<DatabasesCommand> databases_commands_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::workers::databases
