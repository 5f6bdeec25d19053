/*
 * Binds the deploy command's arguments to the fields of Args: the name option, the local_build and
 * no_git flags, a confirmation argument built by yes_arg, and the shared output flags. Each
 * binding carries its help text.
 */
#include "commands/workers/deploy_args.h"

#include "commands/workers/common_args.h"

namespace brv::commands::workers::deploy {

cli::Bindings<Args> Args::command_line() {
  return {
      cli::bind(&Args::name, cli::Arg::option("name").help(
                                 "Name for a new worker (required when creating, forbidden when updating)")),
      cli::bind(&Args::local_build, cli::Arg::flag("local_build").help(
                                        "Build locally and install production dependencies separately for upload")),
      cli::bind(&Args::no_git, cli::Arg::flag("no_git").help("Disable git-based file discovery and use filesystem walking")),
      cli::bind(&Args::yes, yes_arg("Skip the confirmation prompt for a deploy that may release databases")),
      cli::bind(&Args::output, output_flags()),
  };
}

}  // namespace brv::commands::workers::deploy
