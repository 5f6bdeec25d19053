#include "commands/workers/capabilities_args.h"

#include "commands/workers/pending_common_args.h"

namespace brv::commands::workers {

cli::Command capabilities_list_args_augment(cli::Command command) {
  return std::move(command)
      .arg(worker_id_positional())
      .arg(json_arg())
      .arg(plain_arg())
      .after_long_help(standard_env_section());
}

cli::ParseResult<capabilities::list::Args> capabilities_list_args_from_matches(const cli::Matches& matches) {
  capabilities::list::Args args;
  args.worker_id = matches.get_string("worker_id");
  BRV_CLI_TRY(args.json, cli::get_required<bool>(matches, "json"));
  BRV_CLI_TRY(args.plain, cli::get_required<bool>(matches, "plain"));
  return args;
}

cli::Command capabilities_command() {
  return cli::Command("capabilities")
      .subcommand(
          capabilities_list_args_augment(cli::Command("list")).alias("ls").about("List capabilities for a worker"))
      .subcommand_required()
      .arg_required_else_help()
      .about("Inspect worker capabilities");
}

cli::ParseResult<CapabilitiesCommand> capabilities_commands_from_matches(const cli::Matches& matches) {
  const cli::SubcommandMatches* sub = matches.subcommand();
  if (sub == nullptr) return cli::missing_subcommand_error();
  if (sub->name == "list") return lift<CapabilitiesCommand>(capabilities_list_args_from_matches(sub->matches));
  return cli::unknown_subcommand_error(sub->name);
}

}  // namespace brv::commands::workers
