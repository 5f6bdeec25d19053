#pragma once

#include <optional>
#include <string>

#include "cli/bind.h"
#include "commands/context_fwd.h"
#include "commands/shared/new_project/new_project_flags.h"

// `brv brivel-as-code new` (visible alias `create`): a new as-code project
// in a directory.
namespace brv::commands::brivel_as_code::new_ {

struct Args {
  std::optional<std::string> directory{};  // as typed
  shared::new_project::NewProjectFlags project;

  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// The project scaffolding of new_project.h.
Status run(Context& ctx, const Args& args);

}  // namespace brv::commands::brivel_as_code::new_
