#include "commands/workers/usage_args.h"

#include "commands/workers/common_args.h"

namespace brv::commands::workers::usage {

cli::Command args_augment(cli::Command command) {
  return std::move(command)
      .arg(worker_id_positional().conflicts_with("all"))
      .arg(cli::Arg::flag("all").conflicts_with("worker_id").help("Show usage for all workers in the current workspace"))
      .arg(json_arg())
      .arg(plain_arg())
      .after_long_help(standard_env_section());
}

cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) {
  return Args{matches.get_string("worker_id"), matches.flag("all"), matches.flag("json"), matches.flag("plain")};
}

}  // namespace brv::commands::workers::usage
