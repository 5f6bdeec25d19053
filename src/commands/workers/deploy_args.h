#pragma once

#include <optional>
#include <string>

#include "cli/bind.h"
#include "commands/context_fwd.h"
#include "output/output_flags.h"

// The arguments of `brv workers deploy`. Whether a name is needed (creating)
// or refused (updating) is the deploy's decision, not the parser's.
namespace brv::commands::workers::deploy {

struct Args {
  std::optional<std::string> name{};  // as typed; an empty text is kept
  bool local_build = false;
  bool no_git = false;
  bool yes = false;
  output::OutputFlags output{};
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// `brv workers deploy`: the output mode first, then the deploy, then its
// summary (nothing when the user declined the database-release question).
Status run(Context& ctx, const Args& args);
}  // namespace brv::commands::workers::deploy
