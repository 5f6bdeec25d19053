#pragma once

#include <optional>
#include <string>

#include "cli/bind.h"
#include "commands/shared/output_flags.h"

// The arguments of `brv workers usage`: one worker, or every worker with `--all`.
namespace brv::commands::workers::usage {

struct Args {
  std::optional<std::string> worker_id;  // dashed UUID as typed; never with `all`
  bool all = false;
  shared::OutputFlags output{};
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

}  // namespace brv::commands::workers::usage
