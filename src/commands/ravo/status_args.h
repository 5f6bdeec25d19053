#pragma once

#include "cli/bind.h"
#include "commands/context_fwd.h"
#include "commands/ravo/shared_args.h"

// The arguments of `brv ravo status`.
namespace brv::commands::ravo {

struct StatusArgs {
  bool check = false;  // fail unless the status is ready
  OutputArgs output{};

  bool operator==(const StatusArgs&) const = default;
  // `--check` and the output switches.
  static cli::Bindings<StatusArgs> command_line();
};

// The long-help text of `status`.
std::string status_after_help();

// Sign-in, then one getStatus call (status.h).
Status run(Context& ctx, const StatusArgs& args);

}  // namespace brv::commands::ravo
