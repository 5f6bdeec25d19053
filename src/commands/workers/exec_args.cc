#include "commands/workers/exec_args.h"

#include "commands/shared/value_adapters.h"
#include "commands/workers/common_args.h"

namespace brv::commands::workers::exec {

cli::Command args_augment(cli::Command command) {
  return std::move(command)
      .arg(cli::Arg::positional("key").required().help("Capability key to execute"))
      .arg(cli::Arg::option("data")
               .short_name('d')
               .help("JSON input data (reads from stdin if not provided and stdin is not a TTY)"))
      .arg(cli::Arg::flag("stream").help("Stream the output"))
      .arg(cli::Arg::flag("local").short_name('l').help("Execute the capability locally using tsx"))
      .arg(worker_id_option(kWorkerIdOverrideHelp))
      .arg(shared::path_arg(
          cli::Arg::option("dotenv").conflicts_with("no_dotenv").help("Path to an env file to load (default: .env)")))
      .arg(cli::Arg::flag("no_dotenv").conflicts_with("dotenv").help("Skip loading .env file"));
}

cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) {
  Args args;
  BRV_TRY(args.key, cli::get_required<std::string>(matches, "key"));
  args.data = matches.get_string("data");
  args.stream = matches.flag("stream");
  args.local = matches.flag("local");
  args.worker_id = matches.get_string("worker_id");
  args.dotenv = shared::get_path(matches, "dotenv");
  args.no_dotenv = matches.flag("no_dotenv");
  return args;
}

}  // namespace brv::commands::workers::exec
