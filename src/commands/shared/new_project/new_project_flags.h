#pragma once

#include "cli/bind.h"

// The switches every `new` command shares, as one member of its argument
// record: `--force`, `--git`/`--no-git` and `--install`/`--no-install`. The
// two of a pair exclude each other; neither given leaves the choice to the
// command.
namespace brv::commands::shared::new_project {

struct NewProjectFlags {
  bool force = false;
  bool git = false;
  bool no_git = false;
  bool install = false;
  bool no_install = false;

  bool operator==(const NewProjectFlags&) const = default;
};

// The five switches in that order, bound to a NewProjectFlags member:
//   cli::bind(&Args::project, shared::new_project::new_project_flags())
cli::Bindings<NewProjectFlags> new_project_flags();

}  // namespace brv::commands::shared::new_project
