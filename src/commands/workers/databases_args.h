#pragma once

#include <optional>
#include <string>
#include <variant>

#include "cli/command.h"
#include "cli/matches.h"

// `brv workers databases`: `attach`, `detach` and `list` (`ls`) of the
// databases a worker declares and their bindings.
namespace brv::commands::workers {

namespace databases {
namespace attach {
struct Args {
  std::string database_key{};              // as declared in the worker manifest
  std::string database{};                  // data source ID, lower-case dashed (also from a link)
  std::optional<std::string> worker_id{};  // `--worker-id`, dashed UUID as typed
  bool yes = false;
  bool json = false;
  bool plain = false;

  bool operator==(const Args&) const = default;
};
}  // namespace attach

namespace detach {
// Exactly one of `database_key` and `data_source` is present after a parse.
struct Args {
  std::optional<std::string> database_key{};
  std::optional<std::string> data_source{};  // lower-case dashed (also from a link)
  std::optional<std::string> worker_id{};    // `--worker-id`, dashed UUID as typed
  bool yes = false;
  bool json = false;
  bool plain = false;

  bool operator==(const Args&) const = default;
};
}  // namespace detach

namespace list {
struct Args {
  std::optional<std::string> worker_id{};  // positional, dashed UUID as typed
  bool json = false;
  bool plain = false;

  bool operator==(const Args&) const = default;
};
}  // namespace list
}  // namespace databases

// One alternative per subcommand: Attach, Detach, List.
using DatabasesCommand = std::variant<databases::attach::Args, databases::detach::Args, databases::list::Args>;

// The `databases` group node with its settings, about and subcommands.
cli::Command databases_command();

// Adds `attach`, `detach` and `list` to the `databases` node.
cli::Command databases_commands_augment(cli::Command command);

// Reads the chosen subcommand of `databases`.
cli::ParseResult<DatabasesCommand> databases_commands_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::workers
