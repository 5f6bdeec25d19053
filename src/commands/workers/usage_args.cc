/*
 * Binds the arguments of `workers usage`: an optional worker ID positional and an `--all` flag,
 * each declared as conflicting with the other, plus the shared output flags.
 */
#include "commands/workers/usage_args.h"

#include "commands/workers/common_args.h"

namespace brv::commands::workers::usage {

cli::Bindings<Args> Args::command_line() {
  return {
      cli::bind(&Args::worker_id, worker_id_positional().conflicts_with("all")),
      cli::bind(&Args::all, cli::Arg::flag("all").conflicts_with("worker_id").help(
                                "Show usage for all workers in the current workspace")),
      cli::bind(&Args::output, output_flags()),
  };
}

}  // namespace brv::commands::workers::usage
