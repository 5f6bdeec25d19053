/*
 * Defines the command-line bindings of `brv workers runs list` and `logs`, and the table through
 * which these subcommands are added and read back. The two commands take the worker ID
 * differently: list takes it as a checked positional, while logs takes it only as `--worker-id`,
 * because its positional slot holds the run ID.
 */
#include "commands/workers/runs_args.h"

#include "cli/subcommand_table.h"
#include "commands/shared/value_adapters.h"
#include "commands/workers/common_args.h"
#include "ids/id_args.h"

namespace brv::commands::workers::runs {

cli::Bindings<list::Args> list::Args::command_line() {
  return {
      cli::bind(&Args::worker_id, worker_id_positional()),
      cli::bind(&Args::pagination, shared::pagination()),
      cli::bind(&Args::output, output_flags()),
  };
}

// The run ID must be present and is checked by parse_run_id_arg while parsing; logs::run checks it
// again with check_run_id_arg before its request.
cli::Bindings<logs::Args> logs::Args::command_line() {
  return {
      cli::bind(&Args::worker_id, worker_id_option()),
      cli::bind(&Args::run_id, cli::Arg::positional("run_id")
                                   .required()
                                   .value_parser(shared::as_value_parser(&ids::parse_run_id_arg))
                                   .help("The ID of the run")),
      cli::bind(&Args::output, output_flags()),
  };
}

namespace {

constexpr cli::SubcommandRow<RunsCommand> kRunsRows[] = {
    cli::leaf<RunsCommand, list::Args>("list", [](cli::Command c) {
      return std::move(c).alias("ls").about("List runs for a worker").after_long_help(standard_env_section());
    }),
    cli::leaf<RunsCommand, logs::Args>("logs", [](cli::Command c) {
      return std::move(c).about("Get logs for a worker run").after_long_help(standard_env_section());
    }),
};
constexpr cli::SubcommandTable<RunsCommand> kRunsTable{kRunsRows};

}  // namespace

cli::Command runs_commands_augment(cli::Command parent) { return cli::add_subcommands(std::move(parent), kRunsTable); }

cli::ParseResult<RunsCommand> runs_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kRunsTable);
}

}  // namespace brv::commands::workers::runs
