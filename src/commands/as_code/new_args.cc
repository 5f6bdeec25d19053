/*
 * Declares the arguments of `new`, and after parsing copies each match into the matching Args
 * field. Each yes/no pair of flags conflicts in both directions, so the parser rejects a pair
 * given together. At most one flag of each pair is true, and both false means neither was given.
 */
#include "commands/as_code/new_args.h"

namespace brv::commands::as_code::new_ {

cli::Command args_augment(cli::Command command) {
  return std::move(command)
      .arg(cli::Arg::positional("directory").help("Directory to create the project in"))
      .arg(cli::Arg::flag("force").help("Overwrite conflicting files"))
      .arg(cli::Arg::flag("git").conflicts_with("no_git").help("Initialize a git repository"))
      .arg(cli::Arg::flag("no_git").conflicts_with("git").help("Skip git initialization"))
      .arg(cli::Arg::flag("install").conflicts_with("no_install").help("Install dependencies after initialization"))
      .arg(cli::Arg::flag("no_install").conflicts_with("install").help("Skip dependency installation"));
}

cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) {
  Args args;
  args.directory = matches.get_string("directory");
  args.force = matches.flag("force");
  args.git = matches.flag("git");
  args.no_git = matches.flag("no_git");
  args.install = matches.flag("install");
  args.no_install = matches.flag("no_install");
  return args;
}

}  // namespace brv::commands::as_code::new_
