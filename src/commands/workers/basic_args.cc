/*
 * Declares the command-line bindings of the basic worker commands. Each binding maps a field of
 * the command's Args record to an argument built from the shared pieces in common_args. list and
 * availability take only the output flags. get and delete_ add the worker ID as a positional;
 * create takes --name.
 */
#include "commands/workers/basic_args.h"

#include "commands/workers/common_args.h"

namespace brv::commands::workers {

cli::Bindings<list::Args> list::Args::command_line() { return {cli::bind(&Args::output, output_flags())}; }

cli::Bindings<get::Args> get::Args::command_line() {
  return {
      cli::bind(&Args::worker_id, worker_id_positional()),
      cli::bind(&Args::output, output_flags()),
  };
}

cli::Bindings<create::Args> create::Args::command_line() {
  return {
      cli::bind(&Args::name, cli::Arg::option("name").help("Name for the new worker")),
      cli::bind(&Args::output, output_flags()),
  };
}

cli::Bindings<rename::Args> rename::Args::command_line() {
  // The name takes the positional slot, so here the worker ID is given through the --worker-id
  // option instead.
  return {
      cli::bind(&Args::name, cli::Arg::positional("name").required().help("New name for the worker")),
      cli::bind(&Args::worker_id, worker_id_option(kWorkerIdShortHelp)),
      cli::bind(&Args::output, output_flags()),
  };
}

cli::Bindings<delete_::Args> delete_::Args::command_line() {
  // --yes fills Args::yes, which lets the delete go ahead without its confirmation question.
  return {
      cli::bind(&Args::worker_id, worker_id_positional()),
      cli::bind(&Args::yes, yes_arg("Skip confirmation prompt")),
      cli::bind(&Args::output, output_flags()),
  };
}

cli::Bindings<availability::Args> availability::Args::command_line() {
  return {cli::bind(&Args::output, output_flags())};
}

}  // namespace brv::commands::workers
