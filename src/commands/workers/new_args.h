#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arg.h"
#include "cli/command.h"
#include "cli/matches.h"

// `brv workers new` (hidden alias `init`): scaffolds a worker project in a
// directory, optionally from a catalogue template or a public repository.
// `args_augment` adds the arguments and long-help text; the tree sets the
// about and the alias.
namespace brv::commands::workers {

// `new` (a keyword in C++).
namespace new_ {
struct Args {
  std::optional<std::string> directory{};  // as typed
  bool force = false;
  bool git = false;
  bool no_git = false;
  bool install = false;
  bool no_install = false;
  // A catalogue template ID or a repository address, as typed; the command judges it.
  std::optional<std::string> template_{};
  bool user_is_in_workflows_alpha = false;

  bool operator==(const Args&) const = default;
};
cli::Command args_augment(cli::Command command);
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches);
}  // namespace new_

// Completion of `--template`: the ready worker templates of the cached
// catalogue.
std::vector<cli::Candidate> complete_worker_template_id(std::string_view current);

}  // namespace brv::commands::workers
