#pragma once

#include "cli/bind.h"

// The arguments of `brv nuke`.
namespace brv::commands::nuke {

struct Args {
  bool yes = false;
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

}  // namespace brv::commands::nuke
