#pragma once

// The arguments of `brv debug`: none of its own (the global options apply).
namespace brv::commands::debug {

struct Args {
  bool operator==(const Args&) const = default;
};

}  // namespace brv::commands::debug
