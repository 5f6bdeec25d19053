#pragma once

#include <optional>
#include <string>

#include "cli/command.h"
#include "cli/matches.h"

// The arguments of the basic worker commands: `list`, `get`, `create`,
// `rename`, `delete` and `availability`. Each `args_augment` adds the
// command's arguments and long-help text; the tree sets its about and aliases.
namespace brv::commands::workers {

namespace list {
struct Args {
  bool json = false;
  bool plain = false;
  bool operator==(const Args&) const = default;
};
cli::Command args_augment(cli::Command command);
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches);
}  // namespace list

namespace get {
struct Args {
  std::optional<std::string> worker_id;  // as typed; none: from the project file
  bool json = false;
  bool plain = false;
  bool operator==(const Args&) const = default;
};
cli::Command args_augment(cli::Command command);
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches);
}  // namespace get

namespace create {
struct Args {
  std::optional<std::string> name;  // as typed, unchecked
  bool json = false;
  bool plain = false;
  bool operator==(const Args&) const = default;
};
cli::Command args_augment(cli::Command command);
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches);
}  // namespace create

namespace rename {
struct Args {
  std::string name;  // the new name
  std::optional<std::string> worker_id;
  bool json = false;
  bool plain = false;
  bool operator==(const Args&) const = default;
};
cli::Command args_augment(cli::Command command);
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches);
}  // namespace rename

// `delete` (a keyword in C++).
namespace delete_ {
struct Args {
  std::optional<std::string> worker_id;
  bool yes = false;
  bool json = false;
  bool plain = false;
  bool operator==(const Args&) const = default;
};
cli::Command args_augment(cli::Command command);
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches);
}  // namespace delete_

namespace availability {
struct Args {
  bool json = false;
  bool plain = false;
  bool operator==(const Args&) const = default;
};
cli::Command args_augment(cli::Command command);
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches);
}  // namespace availability

}  // namespace brv::commands::workers
