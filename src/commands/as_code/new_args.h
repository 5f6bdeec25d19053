#pragma once

#include <optional>
#include <string>

#include "cli/command.h"
#include "cli/matches.h"

// `brv brivel-as-code new` (visible alias `create`): a new as-code project
// in a directory.
namespace brv::commands::as_code::new_ {

struct Args {
  std::optional<std::string> directory{};  // as typed
  bool force = false;
  bool git = false;
  bool no_git = false;
  bool install = false;
  bool no_install = false;

  bool operator==(const Args&) const = default;
};

cli::Command args_augment(cli::Command command);
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::as_code::new_
