#include "commands/workers/capabilities_args.h"

#include "cli/subcommand_table.h"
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
  args.json = matches.flag("json");
  args.plain = matches.flag("plain");
  return args;
}

}  // namespace list

namespace {

constexpr cli::SubcommandRow<CapabilitiesCommand> kCapabilitiesRows[] = {
    {"list",
     [](cli::Command c) {
       return list::args_augment(std::move(c)).about("List capabilities for a worker").alias("ls");
     },
     cli::read_as<CapabilitiesCommand, &list::args_from_matches>},
};
constexpr cli::SubcommandTable<CapabilitiesCommand> kCapabilitiesTable{kCapabilitiesRows};

}  // namespace

cli::Command capabilities_commands_augment(cli::Command parent) {
  return cli::add_subcommands(std::move(parent), kCapabilitiesTable);
}

cli::ParseResult<CapabilitiesCommand> capabilities_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kCapabilitiesTable);
}

}  // namespace brv::commands::workers::capabilities
