#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arg.h"
#include "cli/bind.h"
#include "commands/context_fwd.h"
#include "commands/shared/new_project/new_project_flags.h"

// `brv workers new` (hidden alias `init`): scaffolds a worker project in a
// directory, optionally from a catalogue template or a public repository.
// The record declares the arguments; the tree's row sets the about, the
// alias and the long-help text.
namespace brv::commands::workers {

// `new` (a keyword in C++).
namespace new_ {
struct Args {
  std::optional<std::string> directory{};  // as typed
  shared::new_project::NewProjectFlags project;
  // A catalogue template ID or a repository address, as typed; the command judges it.
  std::optional<std::string> template_{};
  bool user_is_in_workflows_alpha = false;

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// The long-help text: the template sources and the workflow-template warning.
std::string long_help();

Status run(Context& ctx, const Args& args);
}  // namespace new_

// Completion of `--template`: the ready worker templates of the cached
// catalogue.
std::vector<cli::Candidate> complete_worker_template_id(std::string_view current);

}  // namespace brv::commands::workers
