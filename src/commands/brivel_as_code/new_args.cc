#include "commands/brivel_as_code/new_args.h"

namespace brv::commands::brivel_as_code::new_ {

cli::Bindings<Args> Args::command_line() {
  return {
      cli::bind(&Args::directory, cli::Arg::positional("directory").value_kind(cli::ValueKind::Directory).help("Directory to create the project in")),
      cli::bind(&Args::force, cli::Arg::flag("force").help("Overwrite conflicting files")),
      cli::bind(&Args::git, cli::Arg::flag("git").conflicts_with("no_git").help("Initialize a git repository")),
      cli::bind(&Args::no_git, cli::Arg::flag("no_git").conflicts_with("git").help("Skip git initialization")),
      cli::bind(&Args::install, cli::Arg::flag("install").conflicts_with("no_install").help(
                                    "Install dependencies after initialization")),
      cli::bind(&Args::no_install,
                cli::Arg::flag("no_install").conflicts_with("install").help("Skip dependency installation")),
  };
}

}  // namespace brv::commands::brivel_as_code::new_
