#pragma once

#include <optional>
#include <string>

#include "cli/bind.h"
#include "commands/context_fwd.h"

// `brv brivel-as-code new` (visible alias `create`): a new as-code project
// in a directory.
namespace brv::commands::brivel_as_code::new_ {

// `git`/`no_git` and `install`/`no_install` exclude each other; neither of
// a pair given leaves the choice to the command.
struct Args {
  std::optional<std::string> directory{};  // as typed
  bool force = false;
  bool git = false;
  bool no_git = false;
  bool install = false;
  bool no_install = false;

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// The project scaffolding of new_project.h.
Status run(Context& ctx, const Args& args);

}  // namespace brv::commands::brivel_as_code::new_
