#include "commands/workers/capabilities_args.h"

#include "commands/workers/common_args.h"

namespace brv::commands::workers::capabilities {

namespace list {

cli::Command args_augment(cli::Command command) {
  return std::move(command)
      .arg(worker_id_positional())
      .arg(json_arg())
      .arg(plain_arg())
      .after_long_help(standard_env_section());
}

cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) {
  Args args;
  args.worker_id = matches.get_string("worker_id");
  BRV_TRY(args.json, cli::get_required<bool>(matches, "json"));
  BRV_TRY(args.plain, cli::get_required<bool>(matches, "plain"));
  return args;
}

}  // namespace list

cli::Command capabilities_commands_augment(cli::Command parent) {
  return std::move(parent).subcommand(
      list::args_augment(cli::Command("list")).about("List capabilities for a worker").alias("ls"));
}

cli::ParseResult<CapabilitiesCommand> capabilities_commands_from_matches(const cli::Matches& matches) {
  const cli::SubcommandMatches* sub = matches.subcommand();
  if (sub == nullptr) return cli::missing_subcommand_error();
  if (sub->name == "list") return lift<CapabilitiesCommand>(list::args_from_matches(sub->matches));
  return cli::unknown_subcommand_error(sub->name);
}

}  // namespace brv::commands::workers::capabilities
