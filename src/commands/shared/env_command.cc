/*
 * Defines the command-line shape of the env subcommands and turns parsed matches back into their
 * Args. One table, kEnvRows, pairs each subcommand name with a builder and a reader. The builder
 * adds the subcommand's about text, aliases, arguments and long help. The reader fills the
 * matching alternative of EnvCommand. env_commands_augment mounts the table under a parent
 * command, and env_commands_from_matches reads the chosen row back through the same table.
 */
#include "commands/shared/env_command.h"

#include "cli/epilogue.h"
#include "cli/subcommand_table.h"
#include "commands/shared/output_mode_args.h"
#include "commands/shared/value_adapters.h"
#include "ids/id_args.h"
#include "commands/shared/env_help_rows.h"

namespace brv::commands::shared {

namespace {

constexpr const char* kWorkerIdHelp = "The ID of the worker (reads from workers.json if omitted)";

// set and unset take the worker ID as an option because their positionals are the variables or the
// key. list, pull and push take it as a positional.
cli::Arg worker_id_option() {
  return cli::Arg::option("worker_id").value_parser(as_value_parser(&ids::parse_worker_id_arg)).help(kWorkerIdHelp);
}

cli::Arg worker_id_positional() {
  return cli::Arg::positional("worker_id")
      .value_parser(as_value_parser(&ids::parse_worker_id_arg))
      .help(kWorkerIdHelp);
}

// Falls back to .env when the matches hold no path, which is the same default the file option
// declares.
std::filesystem::path file_or_default(const cli::Matches& matches) {
  return get_path(matches, "file").value_or(".env");
}

}  // namespace

std::string workers_env_long_help() {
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

// Uses the same width and rows as the workers help, except that the apps config file row replaces
// the workers config file row and comes second.
std::string apps_env_long_help() {
  return cli::env_section(
      "Environment Variables:",
      {
          env_rows::kApiToken,
          {"BRIVEL_APPS_CONFIG_FILE", "Path to app.json config file (same as --apps-config-file)"},
          env_rows::kWorkersBaseUrl,
          env_rows::kEnv,
          env_rows::kKeyring,
          env_rows::kWorkspaceId,
      },
      28);
}

namespace {

cli::ParseResult<env::set::Args> read_set(const cli::Matches& m) {
  env::set::Args args;
  args.worker_id = m.get_string("worker_id");
  args.vars = m.get_many<std::string>("vars");
  return args;
}

cli::ParseResult<env::list::Args> read_list(const cli::Matches& m) {
  // The json and plain flags fill the output field, in that order.
  return env::list::Args{m.get_string("worker_id"), m.flag("json"), m.flag("plain")};
}

cli::ParseResult<env::unset::Args> read_unset(const cli::Matches& m) {
  env::unset::Args args;
  args.worker_id = m.get_string("worker_id");
  // The key is also required by the parser, and get_required turns its absence into a parse error
  // rather than an empty key.
  BRV_TRY(args.key, cli::get_required<std::string>(m, "key"));
  return args;
}

cli::ParseResult<env::pull::Args> read_pull(const cli::Matches& m) {
  return env::pull::Args{m.get_string("worker_id"), file_or_default(m), m.flag("no_file"), m.flag("yes")};
}

cli::ParseResult<env::push::Args> read_push(const cli::Matches& m) {
  // file_named is true only when the path came from the command line, so the default .env is read
  // as found, not as named.
  return env::push::Args{m.get_string("worker_id"), file_or_default(m), m.flag("yes"),
                         m.source("file") == cli::ValueSource::CommandLine};
}

// The rows follow the order of EnvCommand's alternatives, which is also the help order.
constexpr cli::SubcommandRow<EnvCommand> kEnvRows[] = {
    {"set",
     [](cli::Command c) {
       return std::move(c)
           .about("Set one or more environment variables for a worker")
           .arg(worker_id_option())
           .arg(cli::Arg::positional("vars")
                    .required()
                    .multiple()
                    .help("Environment variable key-value pairs (KEY=VALUE)"))
           .after_long_help(workers_env_long_help());
     },
     cli::read_as<EnvCommand, &read_set>},
    {"list",
     [](cli::Command c) {
       return std::move(c)
           .alias("ls")
           .about("List environment variables for a worker")
           .arg(worker_id_positional())
           .arg(json_arg())
           .arg(plain_arg())
           .after_long_help(workers_env_long_help());
     },
     cli::read_as<EnvCommand, &read_list>},
    {"unset",
     [](cli::Command c) {
       return std::move(c)
           .alias("delete")
           .alias("rm")
           .about("Unset an environment variable for a worker")
           .arg(worker_id_option())
           .arg(cli::Arg::positional("key").required().help("The environment variable key to unset"))
           .after_long_help(workers_env_long_help());
     },
     cli::read_as<EnvCommand, &read_unset>},
    {"pull",
     [](cli::Command c) {
       // The no_file flag conflicts with file, so the parser rejects the two together and pull
       // never gets a path it would ignore.
       return std::move(c)
           .about("Pull remote environment variables into a local .env file")
           .arg(worker_id_positional())
           .arg(path_arg(cli::Arg::option("file").default_value(".env").help("Path to the .env file to write")))
           .arg(cli::Arg::flag("no_file")
                    .conflicts_with("file")
                    .help("Print env vars to stdout instead of writing to a file"))
           .arg(cli::Arg::flag("yes").help("Skip confirmation prompt"))
           .after_long_help(workers_env_long_help());
     },
     cli::read_as<EnvCommand, &read_pull>},
    {"push",
     [](cli::Command c) {
       return std::move(c)
           .about("Push local .env file to remote environment variables")
           .arg(worker_id_positional())
           .arg(path_arg(cli::Arg::option("file").default_value(".env").help("Path to the .env file to read")))
           .arg(cli::Arg::flag("yes").help("Skip confirmation prompt"))
           .after_long_help(workers_env_long_help());
     },
     cli::read_as<EnvCommand, &read_push>},
};
constexpr cli::SubcommandTable<EnvCommand> kEnvTable{kEnvRows};

}  // namespace

cli::Command env_commands_augment(cli::Command parent) { return cli::add_subcommands(std::move(parent), kEnvTable); }

cli::ParseResult<EnvCommand> env_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kEnvTable);
}

}  // namespace brv::commands::shared
