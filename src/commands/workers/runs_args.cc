#include "commands/workers/runs_args.h"

#include "cli/subcommand_table.h"
#include "commands/shared/value_adapters.h"
#include "commands/workers/common_args.h"
#include "ids/id_args.h"

namespace brv::commands::workers::runs {

namespace list {
cli::Command args_augment(cli::Command command) {
  return shared::pagination_args_augment(std::move(command).arg(worker_id_positional()))
      .arg(json_arg())
      .arg(plain_arg())
      .after_long_help(standard_env_section());
}
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) {
  Args args;
  args.worker_id = matches.get_string("worker_id");
  BRV_TRY(args.pagination, shared::pagination_args_from_matches(matches));
  args.json = matches.flag("json");
  args.plain = matches.flag("plain");
  return args;
}
}  // namespace list

namespace logs {
cli::Command args_augment(cli::Command command) {
  return std::move(command)
      .arg(worker_id_option())
      .arg(cli::Arg::positional("run_id")
               .required()
               .value_parser(shared::as_value_parser(&ids::parse_run_id_arg))
               .help("The ID of the run"))
      .arg(json_arg())
      .arg(plain_arg())
      .after_long_help(standard_env_section());
}
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) {
  Args args;
  args.worker_id = matches.get_string("worker_id");
  BRV_TRY(args.run_id, cli::get_required<std::string>(matches, "run_id"));
  args.json = matches.flag("json");
  args.plain = matches.flag("plain");
  return args;
}
}  // namespace logs

namespace {

constexpr cli::SubcommandRow<RunsCommand> kRunsRows[] = {
    {"list",
     [](cli::Command c) {
       return list::args_augment(std::move(c)).alias("ls").about("List runs for a worker");
     },
     cli::read_as<RunsCommand, &list::args_from_matches>},
    {"logs", [](cli::Command c) { return logs::args_augment(std::move(c)).about("Get logs for a worker run"); },
     cli::read_as<RunsCommand, &logs::args_from_matches>},
};
constexpr cli::SubcommandTable<RunsCommand> kRunsTable{kRunsRows};

}  // namespace

cli::Command runs_commands_augment(cli::Command parent) { return cli::add_subcommands(std::move(parent), kRunsTable); }

cli::ParseResult<RunsCommand> runs_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kRunsTable);
}

}  // namespace brv::commands::workers::runs
