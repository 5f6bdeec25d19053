#include "commands/workers/deploy_args.h"

#include "commands/workers/common_args.h"

namespace brv::commands::workers::deploy {

cli::Command args_augment(cli::Command command) {
  return std::move(command)
      .arg(cli::Arg::option("name").help("Name for a new worker (required when creating, forbidden when updating)"))
      .arg(cli::Arg::flag("local_build").help("Build locally and install production dependencies separately for upload"))
      .arg(cli::Arg::flag("no_git").help("Disable git-based file discovery and use filesystem walking"))
      .arg(yes_arg("Skip the confirmation prompt for a deploy that may release databases"))
      .arg(json_arg())
      .arg(plain_arg());
}

cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) {
  Args args;
  args.name = matches.get_string("name");
  args.local_build = matches.flag("local_build");
  args.no_git = matches.flag("no_git");
  args.yes = matches.flag("yes");
  args.json = matches.flag("json");
  args.plain = matches.flag("plain");
  return args;
}

}  // namespace brv::commands::workers::deploy
