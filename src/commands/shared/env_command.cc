#include "commands/shared/env_command.h"

#include "cli/epilogue.h"
#include "commands/shared/output_mode_args.h"
#include "commands/shared/value_adapters.h"
#include "ids/id_args.h"
#include "commands/shared/env_help_rows.h"

namespace brv::commands::shared {

namespace {

constexpr const char* kWorkerIdHelp = "The ID of the worker (reads from workers.json if omitted)";

cli::Arg worker_id_option() {
  return cli::Arg::option("worker_id").value_parser(as_value_parser(&ids::parse_worker_id_arg)).help(kWorkerIdHelp);
}

cli::Arg worker_id_positional() {
  return cli::Arg::positional("worker_id")
      .value_parser(as_value_parser(&ids::parse_worker_id_arg))
      .help(kWorkerIdHelp);
}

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

cli::Command env_commands_augment(cli::Command parent) {
  const std::string long_help = workers_env_long_help();
  return std::move(parent)
      .subcommand(cli::Command("set")
                      .about("Set one or more environment variables for a worker")
                      .arg(worker_id_option())
                      .arg(cli::Arg::positional("vars")
                               .required()
                               .multiple()
                               .help("Environment variable key-value pairs (KEY=VALUE)"))
                      .after_long_help(long_help))
      .subcommand(cli::Command("list")
                      .alias("ls")
                      .about("List environment variables for a worker")
                      .arg(worker_id_positional())
                      .arg(json_arg())
                      .arg(plain_arg())
                      .after_long_help(long_help))
      .subcommand(cli::Command("unset")
                      .alias("delete")
                      .alias("rm")
                      .about("Unset an environment variable for a worker")
                      .arg(worker_id_option())
                      .arg(cli::Arg::positional("key").required().help("The environment variable key to unset"))
                      .after_long_help(long_help))
      .subcommand(cli::Command("pull")
                      .about("Pull remote environment variables into a local .env file")
                      .arg(worker_id_positional())
                      .arg(path_arg(cli::Arg::option("file").default_value(".env").help("Path to the .env file to write")))
                      .arg(cli::Arg::flag("no_file")
                               .conflicts_with("file")
                               .help("Print env vars to stdout instead of writing to a file"))
                      .arg(cli::Arg::flag("yes").help("Skip confirmation prompt"))
                      .after_long_help(long_help))
      .subcommand(cli::Command("push")
                      .about("Push local .env file to remote environment variables")
                      .arg(worker_id_positional())
                      .arg(path_arg(cli::Arg::option("file").default_value(".env").help("Path to the .env file to read")))
                      .arg(cli::Arg::flag("yes").help("Skip confirmation prompt"))
                      .after_long_help(long_help));
}

cli::ParseResult<EnvCommand> env_commands_from_matches(const cli::Matches& matches) {
  const cli::SubcommandMatches* sub = matches.subcommand();
  if (sub == nullptr) return cli::missing_subcommand_error();
  const cli::Matches& m = sub->matches;
  if (sub->name == "set") {
    env::set::Args args;
    args.worker_id = m.get_string("worker_id");
    args.vars = m.get_many<std::string>("vars");
    return EnvCommand(std::move(args));
  }
  if (sub->name == "list") {
    return EnvCommand(env::list::Args{m.get_string("worker_id"), m.flag("json"), m.flag("plain")});
  }
  if (sub->name == "unset") {
    env::unset::Args args;
    args.worker_id = m.get_string("worker_id");
    BRV_TRY(args.key, cli::get_required<std::string>(m, "key"));
    return EnvCommand(std::move(args));
  }
  if (sub->name == "pull") {
    return EnvCommand(env::pull::Args{m.get_string("worker_id"), file_or_default(m), m.flag("no_file"), m.flag("yes")});
  }
  if (sub->name == "push") {
    return EnvCommand(env::push::Args{m.get_string("worker_id"), file_or_default(m), m.flag("yes")});
  }
  return cli::unknown_subcommand_error(sub->name);
}

}  // namespace brv::commands::shared
