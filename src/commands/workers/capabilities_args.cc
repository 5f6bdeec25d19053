/*
 * Defines the `brv workers capabilities` subcommand table and the bindings of its list arguments.
 * kCapabilitiesRows describes the one leaf, `list` with the alias `ls`, and kCapabilitiesTable
 * wraps those rows. The same table adds the subcommands to the parent command and reads the chosen
 * one back from parsed matches, so the two stay in step.
 */
#include "commands/workers/capabilities_args.h"

#include "cli/subcommand_table.h"
#include "commands/workers/common_args.h"

namespace brv::commands::workers::capabilities {

cli::Bindings<list::Args> list::Args::command_line() {
  return {
      cli::bind(&Args::worker_id, worker_id_positional()),
      cli::bind(&Args::output, output_flags()),
  };
}

namespace {

constexpr cli::SubcommandRow<CapabilitiesCommand> kCapabilitiesRows[] = {
    cli::leaf<CapabilitiesCommand, list::Args>("list", [](cli::Command c) {
      return std::move(c)
          .about("List capabilities for a worker")
          .alias("ls")
          .after_long_help(standard_env_section());
    }),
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
