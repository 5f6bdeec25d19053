/*
 * Builds and reads the `apps` command family from a one-row subcommand table.
 * apps_commands_augment adds the table's rows to the node it is given, and
 * apps_commands_from_matches reads the chosen row back through the same kAppsTable, so building
 * and reading always agree on names.
 */
#include "main/cli_families.h"

#include "cli/subcommand_table.h"

namespace brv::main {

namespace {

cli::ParseResult<AppsCommand> read_env(const cli::Matches& matches) {
  // BRV_TRY returns the env reader's failure at once, so only a successfully parsed env record is
  // wrapped into AppsCommand.
  BRV_TRY(commands::shared::EnvCommand env, commands::shared::env_commands_from_matches(matches));
  return AppsCommand{std::move(env)};
}

// `apps` holds only its `env` group so far.
constexpr cli::SubcommandRow<AppsCommand> kAppsRows[] = {
    {"env",
     [](cli::Command c) {
       return commands::shared::env_commands_augment(std::move(c))
           .about("Manage app environment variables")
           .subcommand_required()
           .arg_required_else_help();
     },
     &read_env},
};
constexpr cli::SubcommandTable<AppsCommand> kAppsTable{kAppsRows};

}  // namespace

cli::Command apps_commands_augment(cli::Command command) {
  return cli::add_subcommands(std::move(command), kAppsTable);
}

cli::ParseResult<AppsCommand> apps_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kAppsTable);
}

}  // namespace brv::main
