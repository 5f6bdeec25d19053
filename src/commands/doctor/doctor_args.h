#pragma once

// The arguments of `brv doctor`: none of its own (the global options apply).
namespace brv::commands::doctor {

struct Args {
  bool operator==(const Args&) const = default;
};

}  // namespace brv::commands::doctor
