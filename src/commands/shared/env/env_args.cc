/*
 * Declares the command-line shape of the worker environment-variable commands. Each subcommand has
 * a binding list that maps its options and positionals onto the fields of its Args. A constant
 * table of rows gives each subcommand its name, aliases and help. env_commands_augment adds that
 * table to a parent command, and env_commands_from_matches reads the chosen subcommand back
 * through the same table, so both directions stay in step.
 */
#include "commands/shared/env/env_args.h"

#include "cli/epilogue.h"
#include "cli/subcommand_table.h"
#include "commands/shared/output_mode_args.h"
#include "commands/shared/env_help_rows.h"
#include "commands/shared/value_adapters.h"
#include "commands/shared/worker_id_arg.h"

namespace brv::commands::shared {

namespace {

cli::Arg yes_flag() { return cli::Arg::flag("yes").help("Skip confirmation prompt"); }

// A file the user names may be a pipe; the default one must be a regular file.
cli::ParseResult<env::push::Args> note_named_dotenv(env::push::Args args, const cli::Matches& matches) {
  // Only a value typed on the command line counts as named. When the ".env" default fills `file`,
  // file_named stays false even though `file` holds a value.
  args.file_named = matches.source("file") == cli::ValueSource::CommandLine;
  return args;
}

}  // namespace

std::string workers_env_long_help() {
  // The rows are listed in this order under the section heading; apps_env_long_help differs only
  // in using the apps config row, placed second.
  return cli::env_section(
      "Environment Variables:",
      {
          env_rows::kApiToken,
          env_rows::kWorkersBaseUrl,
          env_rows::kEnv,
          env_rows::kKeyring,
          env_rows::kWorkersConfigFile,
          env_rows::kWorkspaceId,
      },
      28);
}

std::string apps_env_long_help() {
  return cli::env_section(
      "Environment Variables:",
      {
          env_rows::kApiToken,
          env_rows::kAppsConfigFile,
          env_rows::kWorkersBaseUrl,
          env_rows::kEnv,
          env_rows::kKeyring,
          env_rows::kWorkspaceId,
      },
      28);
}

cli::Bindings<env::set::Args> env::set::Args::command_line() {
  return {
      cli::bind(&Args::worker_id, worker_id_option()),
      cli::bind(&Args::vars, cli::Arg::positional("vars").required().multiple().help(
                                 "Environment variable key-value pairs (KEY=VALUE)")),
  };
}

cli::Bindings<env::list::Args> env::list::Args::command_line() {
  return {
      cli::bind(&Args::worker_id, worker_id_positional()),
      cli::bind(&Args::output, output_flags()),
  };
}

cli::Bindings<env::unset::Args> env::unset::Args::command_line() {
  return {
      cli::bind(&Args::worker_id, worker_id_option()),
      cli::bind(&Args::key, cli::Arg::positional("key").required().help("The environment variable key to unset")),
  };
}

cli::Bindings<env::pull::Args> env::pull::Args::command_line() {
  return {
      cli::bind(&Args::worker_id, worker_id_positional()),
      cli::bind(&Args::file, path_arg(cli::Arg::option("file").default_value(".env").help(
                                 "Path to the .env file to write"))),
      cli::bind(&Args::no_file, cli::Arg::flag("no_file").conflicts_with("file").help(
                                    "Print env vars to stdout instead of writing to a file")),
      cli::bind(&Args::yes, yes_flag()),
  };
}

cli::Bindings<env::push::Args> env::push::Args::command_line() {
  // then runs note_named_dotenv on the bound Args together with the matches, after every binding
  // has been applied.
  return cli::Bindings<Args>{
      cli::bind(&Args::worker_id, worker_id_positional()),
      cli::bind(&Args::file, path_arg(cli::Arg::option("file").default_value(".env").help(
                                 "Path to the .env file to read"))),
      cli::bind(&Args::yes, yes_flag()),
  }
      .then(&note_named_dotenv);
}

namespace {

constexpr cli::SubcommandRow<EnvCommand> kEnvRows[] = {
    cli::leaf<EnvCommand, env::set::Args>("set", [](cli::Command c) {
      // All five rows attach workers_env_long_help; apps_env_long_help is not used anywhere in
      // this table.
      return std::move(c)
          .about("Set one or more environment variables for a worker")
          .after_long_help(workers_env_long_help());
    }),
    cli::leaf<EnvCommand, env::list::Args>("list", [](cli::Command c) {
      return std::move(c)
          .alias("ls")
          .about("List environment variables for a worker")
          .after_long_help(workers_env_long_help());
    }),
    cli::leaf<EnvCommand, env::unset::Args>("unset", [](cli::Command c) {
      return std::move(c)
          .alias("delete")
          .alias("rm")
          .about("Unset an environment variable for a worker")
          .after_long_help(workers_env_long_help());
    }),
    cli::leaf<EnvCommand, env::pull::Args>("pull", [](cli::Command c) {
      return std::move(c)
          .about("Pull remote environment variables into a local .env file")
          .after_long_help(workers_env_long_help());
    }),
    cli::leaf<EnvCommand, env::push::Args>("push", [](cli::Command c) {
      return std::move(c)
          .about("Push local .env file to remote environment variables")
          .after_long_help(workers_env_long_help());
    }),
};
constexpr cli::SubcommandTable<EnvCommand> kEnvTable{kEnvRows};

}  // namespace

// Subcommands come from kEnvTable, the same table env_commands_from_matches reads, so a row added
// there is both offered and parsed.
cli::Command env_commands_augment(cli::Command parent) { return cli::add_subcommands(std::move(parent), kEnvTable); }

cli::ParseResult<EnvCommand> env_commands_from_matches(const cli::Matches& matches) {
  // The matched subcommand is turned back into an EnvCommand through the same rows that registered
  // it.
  return cli::read_subcommand(matches, kEnvTable);
}

}  // namespace brv::commands::shared
