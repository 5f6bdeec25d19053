#pragma once

#include <optional>
#include <string>

#include "cli/command.h"
#include "cli/matches.h"

// The arguments of `brv workers usage`: one worker, or every worker with `--all`.
namespace brv::commands::workers::usage {

struct Args {
  std::optional<std::string> worker_id;  // dashed UUID as typed; never with `all`
  bool all = false;
  bool json = false;
  bool plain = false;
  bool operator==(const Args&) const = default;
};

cli::Command args_augment(cli::Command command);
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::workers::usage
