#pragma once

#include "cli/command.h"
#include "cli/matches.h"
#include "commands/ravo/shared_args.h"

// The arguments of `brv ravo status`.
namespace brv::commands::ravo {

struct StatusArgs {
  bool check = false;  // fail unless the status is ready
  OutputArgs output{};

  bool operator==(const StatusArgs&) const = default;
};

// Adds `--check`, the output switches and the long-help text.
cli::Command status_args_augment(cli::Command command);
cli::ParseResult<StatusArgs> status_args_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::ravo
