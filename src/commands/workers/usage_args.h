#pragma once

#include <optional>
#include <string>

#include "cli/bind.h"
#include "commands/context_fwd.h"
#include "output/output_flags.h"

// The arguments of `brv workers usage`: one worker, or every worker with `--all`.
namespace brv::commands::workers::usage {

struct Args {
  std::optional<std::string> worker_id{};  // dashed UUID as typed; never with `all`
  bool all = false;
  output::OutputFlags output{};
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// Credentials first; then either the one worker's usage, or the workspace's
// list and the usage of its first kMaxUsageWorkers workers, one request at
// a time in list order (the first failure ends the command with nothing on
// standard output). The output form is chosen once every request succeeded.
Status run(Context& ctx, const Args& args);
}  // namespace brv::commands::workers::usage
