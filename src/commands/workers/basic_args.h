#pragma once

#include <optional>
#include <string>

#include "cli/bind.h"
#include "commands/shared/output_flags.h"

// The arguments of the basic worker commands: `list`, `get`, `create`,
// `rename`, `delete`, `availability` and `tui`. Each record declares its
// arguments with its bindings; the tree's row sets its texts and aliases.
namespace brv::commands::workers {

namespace list {
struct Args {
  shared::OutputFlags output{};
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};
}  // namespace list

namespace get {
struct Args {
  std::optional<std::string> worker_id;  // as typed; none: from the project file
  shared::OutputFlags output{};
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};
}  // namespace get

namespace create {
struct Args {
  std::optional<std::string> name;  // as typed, unchecked
  shared::OutputFlags output{};
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};
}  // namespace create

namespace rename {
struct Args {
  std::string name;  // the new name
  std::optional<std::string> worker_id;
  shared::OutputFlags output{};
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};
}  // namespace rename

// `delete` (a keyword in C++).
namespace delete_ {
struct Args {
  std::optional<std::string> worker_id;
  bool yes = false;
  shared::OutputFlags output{};
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};
}  // namespace delete_

namespace availability {
struct Args {
  shared::OutputFlags output{};
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};
}  // namespace availability

// `tui` (hidden alias `ui`): takes no arguments.
struct Tui {
  bool operator==(const Tui&) const = default;
};

}  // namespace brv::commands::workers
