/*
 * Argument records of the experiments subcommands: Enable and Disable each carry one name, and
 * Args holds whichever was parsed as the Command variant.
 */
#pragma once

#include <string>
#include <variant>

#include "cli/bind.h"

// The arguments of `brv experiments enable|disable <NAME>`.
namespace brv::commands::experiments {

struct Enable {
  std::string name;
  bool operator==(const Enable&) const = default;
  static cli::Bindings<Enable> command_line();
};
struct Disable {
  std::string name;
  bool operator==(const Disable&) const = default;
  static cli::Bindings<Disable> command_line();
};
using Command = std::variant<Enable, Disable>;
struct Args {
  Command command;
  bool operator==(const Args&) const = default;
};

}  // namespace brv::commands::experiments
