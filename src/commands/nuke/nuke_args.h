#pragma once

// The arguments of `brv nuke`.
namespace brv::commands::nuke {

struct Args {
  bool yes = false;
  bool operator==(const Args&) const = default;
};

}  // namespace brv::commands::nuke
