/*
 * Lists the shared `new` switches, each bound to its NewProjectFlags member. Each member of a pair
 * names the other in conflicts_with, so giving both is rejected whichever comes first.
 */
#include "commands/shared/new_project/new_project_flags.h"

namespace brv::commands::shared::new_project {

cli::Bindings<NewProjectFlags> new_project_flags() {
  using Flags = NewProjectFlags;
  return {
      cli::bind(&Flags::force, cli::Arg::flag("force").help("Overwrite conflicting files")),
      cli::bind(&Flags::git, cli::Arg::flag("git").conflicts_with("no_git").help("Initialize a git repository")),
      cli::bind(&Flags::no_git, cli::Arg::flag("no_git").conflicts_with("git").help("Skip git initialization")),
      cli::bind(&Flags::install, cli::Arg::flag("install").conflicts_with("no_install").help(
                                     "Install dependencies after initialization")),
      cli::bind(&Flags::no_install,
                cli::Arg::flag("no_install").conflicts_with("install").help("Skip dependency installation")),
  };
}

}  // namespace brv::commands::shared::new_project
