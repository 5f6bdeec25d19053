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
namespace brv::commands::workers {

namespace new_project {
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
}  // namespace new_project

// The `new` node: name, hidden alias, about, arguments and long-help text.
cli::Command new_command();

// Adds the arguments of `new` and its long-help text to `command`.
cli::Command new_args_augment(cli::Command command);

// Reads the record from the matches of `new`.
cli::ParseResult<new_project::Args> new_args_from_matches(const cli::Matches& matches);

// Completion of `--template`: the ready worker templates of the cached
// catalogue. A named placeholder until the catalogue completion lands; it
// proposes nothing.
std::vector<cli::Candidate> complete_worker_template_id(std::string_view current);

}  // namespace brv::commands::workers
