#pragma once

#include <string>
#include <variant>

// The arguments of `brv experiments enable|disable <NAME>`.
namespace brv::commands::experiments {

struct Enable {
  std::string name;
  bool operator==(const Enable&) const = default;
};
struct Disable {
  std::string name;
  bool operator==(const Disable&) const = default;
};
using Command = std::variant<Enable, Disable>;
struct Args {
  Command command;
  bool operator==(const Args&) const = default;
};

}  // namespace brv::commands::experiments
