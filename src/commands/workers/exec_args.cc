/*
 * Binds the command-line arguments of `brv workers exec` to the fields of Args. These are one
 * required positional key, the options data, worker ID and dotenv, and the flags stream, local and
 * no_dotenv.
 */
#include "commands/workers/exec_args.h"

#include "commands/shared/value_adapters.h"
#include "commands/workers/common_args.h"

namespace brv::commands::workers::exec {

// dotenv and no_dotenv each name the other in conflicts_with, so the parser is told to refuse the
// two together.
cli::Bindings<Args> Args::command_line() {
  return {
      cli::bind(&Args::key, cli::Arg::positional("key").required().help("Capability key to execute")),
      cli::bind(&Args::data, cli::Arg::option("data").short_name('d').help(
                                 "JSON input data (reads from stdin if not provided and stdin is not a TTY)")),
      cli::bind(&Args::stream, cli::Arg::flag("stream").help("Stream the output")),
      cli::bind(&Args::local, cli::Arg::flag("local").short_name('l').help("Execute the capability locally using tsx")),
      cli::bind(&Args::worker_id, worker_id_option(kWorkerIdOverrideHelp)),
      cli::bind(&Args::dotenv, shared::path_arg(cli::Arg::option("dotenv").conflicts_with("no_dotenv").help(
                                   "Path to an env file to load (default: .env)"))),
      cli::bind(&Args::no_dotenv, cli::Arg::flag("no_dotenv").conflicts_with("dotenv").help("Skip loading .env file")),
  };
}

}  // namespace brv::commands::workers::exec
