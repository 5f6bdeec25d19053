#include "main/cli_tree.h"

#include "cli/epilogue.h"
#include "commands/shared/value_adapters.h"
#include "commands/shared/env_help_rows.h"

namespace brv::main {

namespace shared = commands::shared;
namespace env_rows = commands::shared::env_rows;

namespace {


constexpr const char* kCreateFromRavoAbout = "Create a Brivel database that syncs from an Ravo table (Ravo alpha)";

std::string root_long_help() {
  return cli::env_section(
      "Environment Variables:",
      {
          {"FORCE_HYPERLINK", "Set to 1 to emit terminal hyperlinks, or 0 to disable them"},
          {"NO_COLOR", "Disable color and automatic terminal hyperlinks"},
          {"NO_HYPERLINK", "Set to 1 to disable terminal hyperlinks unless forced"},
          {"BRIVEL_API_BASE_URL", "Base URL for separate API-host requests (default varies by --env)"},
          env_rows::kApiToken,
          {"BRIVEL_BASE_URL", "Base URL for login and workers requests (default varies by --env)"},
          env_rows::kEnv,
          env_rows::kKeyring,
          env_rows::kWorkersConfigFile,
          env_rows::kWorkspaceId,
      },
      28);
}

std::string debug_long_help() {
  return cli::env_section("Environment Variables:",
                          {
                              env_rows::kEnv,
                              env_rows::kHomeConfigDir,
                              env_rows::kKeyring,
                              env_rows::kXdgConfig,
                          },
                          23);
}

std::string nuke_long_help() {
  return cli::env_section("Environment Variables:",
                          {
                              env_rows::kHomeConfigDir,
                              env_rows::kKeyring,
                              env_rows::kXdgConfig,
                          },
                          23);
}

// A command that needs a subcommand: given no arguments it shows its short
// help as a usage error.
cli::Command required(cli::Command command) {
  return std::move(command).subcommand_required().arg_required_else_help();
}

cli::Command datasources_command() {
  return required(cli::Command("datasources").about("Manage data sources"))
      .subcommand(query_args_augment(cli::Command("query").about("Query pages in a data source")))
      .subcommand(resolve_args_augment(
          cli::Command("resolve").about("Resolve a Brivel database ID to its data source IDs")))
      .subcommand(create_from_ravo_args_augment(
          cli::Command("create-from-ravo")
              .about(kCreateFromRavoAbout)
              .long_about(std::string(kCreateFromRavoAbout) +
                          "\n\nThe database syncs from the table's model view, which is made if it is missing. A "
                          "table has at most one such database; when it exists, this prints it.")
              .hide()))
      .subcommand(subsets_command_augment(
          cli::Command("subsets").about("Read each view's Ravo subset and sync state (Ravo alpha)").hide()))
      .after_long_help(commands::datasources::query_after_help());
}

cli::Command experiments_command() {
  auto name_arg = [] {
    return cli::Arg::positional("name").value_name("NAME").required().help("Experiment name");
  };
  return required(cli::Command("experiments").about("Manage experimental features").hide())
      .subcommand(cli::Command("enable").about("Enable an experiment").arg(name_arg()))
      .subcommand(cli::Command("disable").about("Disable an experiment").arg(name_arg()));
}

cli::ParseResult<Experiments> experiments_from_matches(const cli::Matches& matches) {
  const cli::SubcommandMatches* sub = matches.subcommand();
  if (sub == nullptr) return cli::missing_subcommand_error();
  BRV_TRY(std::string name, cli::get_required<std::string>(sub->matches, "name"));
  if (sub->name == "enable") return Experiments{ExperimentsEnable{std::move(name)}};
  if (sub->name == "disable") return Experiments{ExperimentsDisable{std::move(name)}};
  return cli::unknown_subcommand_error(sub->name);
}

// Reads the matches of one top-level command into its alternative.
template <typename T>
cli::ParseResult<CliCommand> wrap(cli::ParseResult<T> result) {
  if (!result) return std::move(result).error();
  return CliCommand(std::move(result).value());
}

cli::ParseResult<CliCommand> command_from_matches(std::string_view name, const cli::Matches& m) {
  if (name == "api") return wrap(api_command_from_matches(m));
  if (name == "auth") return wrap(shared::auth_command_from_matches(m));
  if (name == "datasources") return wrap(commands::datasources::datasources_command_from_matches(m));
  if (name == "files") return wrap(files_command_from_matches(m));
  if (name == "pages") return wrap(pages_command_from_matches(m));
  if (name == "brivel-as-code") return wrap(as_code_commands_from_matches(m));
  if (name == "tools") return wrap(tools_commands_from_matches(m));
  if (name == "login") return wrap(shared::login_args_from_matches(m));
  if (name == "tokens") return wrap(shared::tokens_command_from_matches(m));
  if (name == "logout") return wrap(shared::logout_args_from_matches(m));
  if (name == "whoami") return wrap(shared::whoami_args_from_matches(m));
  if (name == "completions") {
    BRV_TRY(shared::CompletionShell shell, cli::get_required<shared::CompletionShell>(m, "shell"));
    return CliCommand(Completions{shell});
  }
  if (name == "debug") return CliCommand(Debug{});
  if (name == "doctor") return CliCommand(Doctor{});
  if (name == "experiments") return wrap(experiments_from_matches(m));
  if (name == "nuke") return CliCommand(NukeArgs{m.flag("yes")});
  if (name == "update") return wrap(shared::update_args_from_matches(m));
  if (name == "skills") return wrap(skills_command_from_matches(m));
  if (name == "apps") return wrap(apps_commands_from_matches(m));
  if (name == "workers") return wrap(workers_commands_from_matches(m));
  if (name == "ravo") return wrap(ravo_command_from_matches(m));
  return cli::unknown_subcommand_error(name);
}

}  // namespace

cli::Command cli_augment(cli::Command root) {
  using cli::Arg;
  using cli::Command;
  return std::move(root)
      .arg(shared::enum_arg<shared::Environment>(Arg::option("env").global().hide().env("BRIVEL_ENV").help(
          "Environment to use")))
      .arg(Arg::flag("verbose").short_name('v').global().help("Show full error details including source chains"))
      .arg(Arg::flag("unsafe_verbose")
               .global()
               .hide()
               .requires_arg("verbose")
               .help("Show un-redacted auth headers in verbose output"))
      .arg(shared::path_arg(Arg::option("workers_config_file")
                                .global()
                                .env("BRIVEL_WORKERS_CONFIG_FILE")
                                .help("Path to workers.json config file (overrides default CWD lookup)")))
      .arg(shared::path_arg(Arg::option("apps_config_file")
                                .global()
                                .hide()
                                .env("BRIVEL_APPS_CONFIG_FILE")
                                .help("Path to app.json config file (overrides default CWD lookup)")))
      .subcommand(api_command_augment(Command("api").about("Call the public Brivel API (beta)")))
      .subcommand(shared::auth_args_augment(Command("auth").about("Inspect authentication credentials")))
      .subcommand(datasources_command())
      .subcommand(files_command_augment(Command("files").about("Manage file uploads (beta)")))
      .subcommand(pages_command_augment(Command("pages").about("Manage pages")))
      .subcommand(as_code_command_augment(Command("brivel-as-code").about("Manage Brivel-as-Code projects (beta)")))
      .subcommand(tools_commands_augment(required(Command("tools").about("Call Brivel agent tools").hide())))
      .subcommand(shared::login_args_augment(Command("login").about("Log in to Brivel")))
      .subcommand(shared::tokens_args_augment(Command("tokens").about("Manage internal connection API tokens")))
      .subcommand(shared::logout_args_augment(Command("logout").about("Log out of Brivel")))
      .subcommand(shared::whoami_args_augment(Command("whoami").about("Show the authenticated Brivel user")))
      .subcommand(Command("completions")
                      .about("Generate shell completions")
                      .hide()
                      .arg(shared::enum_arg<shared::CompletionShell>(
                          Arg::positional("shell").required().help("Shell to generate completions for"))))
      .subcommand(Command("debug").about("Print debug information").hide().after_long_help(debug_long_help()))
      .subcommand(
          Command("doctor").about("Check the health of your Brivel CLI setup").after_long_help(debug_long_help()))
      .subcommand(experiments_command())
      .subcommand(Command("nuke")
                      .about("Remove all Brivel CLI data (keychain tokens, config, workspace cache)")
                      .hide()
                      .arg(Arg::flag("yes").help("Skip confirmation prompt"))
                      .after_long_help(nuke_long_help()))
      .subcommand(shared::update_args_augment(Command("update").about("Update brv to the latest version")))
      .subcommand(skills_command_augment(Command("skills").about("Manage skills (alpha)").hide()))
      .subcommand(apps_commands_augment(required(Command("apps").about("Manage apps (experimental)").hide())))
      .subcommand(workers_commands_augment(required(Command("workers").about("Manage workers (Beta)"))))
      .subcommand(required(ravo_command_augment(Command("ravo")))
                      .about("Manage Brivel Ravo (alpha)")
                      .hide()
                      .after_long_help(ravo_after_help()))
      .version(std::string(kVersion))
      .about("Brivel CLI (Beta)")
      .after_long_help(root_long_help())
      .subcommand_required()
      .arg_required_else_help();
}

cli::Command cli_command() { return cli_augment(cli::Command("brv")); }

cli::ParseResult<Cli> cli_from_matches(const cli::Matches& matches) {
  Cli cli;
  if (const auto* env = matches.get_one<shared::Environment>("env")) cli.env = *env;
  cli.verbose = matches.flag("verbose");
  cli.unsafe_verbose = matches.flag("unsafe_verbose");
  cli.workers_config_file = shared::get_path(matches, "workers_config_file");
  cli.apps_config_file = shared::get_path(matches, "apps_config_file");
  const cli::SubcommandMatches* sub = matches.subcommand();
  if (sub == nullptr) return cli::missing_subcommand_error();
  BRV_TRY(cli.command, command_from_matches(sub->name, sub->matches));
  return cli;
}

}  // namespace brv::main
