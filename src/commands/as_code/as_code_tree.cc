/*
 * Declares the single `new` row of the brivel-as-code group, with the alias `create`; its
 * arguments are built by new_::args_augment and read back by args_from_matches.
 */
#include "commands/as_code/as_code_tree.h"

#include "cli/subcommand_table.h"

namespace brv::commands::as_code {

namespace {

constexpr cli::SubcommandRow<AsCodeCommand> kAsCodeRows[] = {
    {"new",
     [](cli::Command c) {
       return new_::args_augment(
           std::move(c).alias("create").about("Create a new Brivel-as-Code project from the template (beta)"));
     },
     cli::read_as<AsCodeCommand, &new_::args_from_matches>},
};
constexpr cli::SubcommandTable<AsCodeCommand> kAsCodeTable{kAsCodeRows};

}  // namespace

cli::Command as_code_command_augment(cli::Command command) {
  // With these settings the group requires a subcommand, and given no arguments it shows help
  // instead of failing.
  return cli::add_subcommands(std::move(command).subcommand_required().arg_required_else_help(), kAsCodeTable);
}

cli::ParseResult<AsCodeCommand> as_code_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kAsCodeTable);
}

}  // namespace brv::commands::as_code
