#pragma once

#include <optional>
#include <string>

#include "cli/command.h"
#include "cli/matches.h"

// The arguments of `brv workers deploy`. Whether a name is needed (creating)
// or refused (updating) is the deploy's decision, not the parser's.
namespace brv::commands::workers::deploy {

struct Args {
  std::optional<std::string> name;  // as typed; an empty text is kept
  bool local_build = false;
  bool no_git = false;
  bool yes = false;
  bool json = false;
  bool plain = false;
  bool operator==(const Args&) const = default;
};

cli::Command args_augment(cli::Command command);
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::workers::deploy
