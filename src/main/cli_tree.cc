/*
 * Builds brv's root command tree and reads a parse of it back into a Cli record. kCliTable drives
 * both directions: each row names a top-level command, gives a builder that sets its help text and
 * hands the node to its family, and gives a reader that yields the matching CliCommand
 * alternative. cli_augment declares Cli's global options and then adds the table's rows.
 * Cli::command_line binds those options and then reads the chosen subcommand through the same
 * table. `experiments` has a two-row table of its own that is used the same way.
 */
#include "main/cli_tree.h"

#include "cli/epilogue.h"
#include "cli/subcommand_table.h"
#include "commands/shared/value_adapters.h"
#include "commands/shared/env_help_rows.h"

namespace brv::main {

namespace shared = commands::shared;
namespace env_rows = commands::shared::env_rows;

namespace {

// Long help shown after the root's help, listing the environment variables the CLI reads. Some
// rows are written out here and the rest come from the shared env_rows, which the debug and nuke
// help below also use.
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

// Used by both `debug` and `doctor` in kCliRows, so the two commands show the same environment
// section.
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

// Unlike the debug list, this one has no kEnv row.
std::string nuke_long_help() {
  return cli::env_section("Environment Variables:",
                          {
                              env_rows::kHomeConfigDir,
                              env_rows::kKeyring,
                              env_rows::kXdgConfig,
                          },
                          23);
}

// The alternative of `experiments` a row reads.
template <typename Alternative>
cli::ParseResult<Experiments> read_experiment(const cli::Matches& matches) {
  // read_args parses the arguments that declare_args put on this node for the same Alternative; a
  // failure returns early, otherwise the choice is wrapped in Experiments.
  BRV_TRY(Alternative chosen, cli::read_args<Alternative>(matches));
  return Experiments{std::move(chosen)};
}

// Each row's reader and declarer name the same alternative type. If they differed, the arguments
// put on the node would not be the ones read back.
constexpr cli::SubcommandRow<Experiments> kExperimentRows[] = {
    {"enable", [](cli::Command c) { return std::move(c).about("Enable an experiment"); },
     &read_experiment<ExperimentsEnable>, &cli::declare_args<ExperimentsEnable>},
    {"disable", [](cli::Command c) { return std::move(c).about("Disable an experiment"); },
     &read_experiment<ExperimentsDisable>, &cli::declare_args<ExperimentsDisable>},
};
constexpr cli::SubcommandTable<Experiments> kExperimentsTable{kExperimentRows};

// Reads whichever of enable/disable was chosen, through the same table the experiments row in
// kCliRows adds to its node.
cli::ParseResult<Experiments> experiments_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kExperimentsTable);
}

// Reader for commands without arguments of their own (debug, doctor): it ignores the matches and
// returns a default-built T as the CliCommand alternative.
template <typename T>
cli::ParseResult<CliCommand> read_nothing(const cli::Matches& /*matches*/) {
  return CliCommand(T{});
}

// The top-level commands in their fixed order.
constexpr cli::SubcommandRow<CliCommand> kCliRows[] = {
    {"api", [](cli::Command c) { return api_command_augment(std::move(c).about("Call the public Brivel API (beta)")); },
     cli::read_as<CliCommand, &api_command_from_matches>},
    {"auth",
     [](cli::Command c) {
       // Here `about` is set before the family builder runs; the `ravo` row sets it afterwards, on
       // the node its builder returned.
       return shared::auth_args_augment(std::move(c).about("Inspect authentication credentials"));
     },
     cli::read_as<CliCommand, &shared::auth_command_from_matches>},
    {"datasources",
     [](cli::Command c) {
       // The datasources family builds the node first; it is then marked as a subcommand group and
       // given the query help as its long help.
       return cli::subcommand_group(commands::datasources::datasources_command_augment(std::move(c).about("Manage data sources")))
           .after_long_help(commands::datasources::query_after_help());
     },
     cli::read_as<CliCommand, &commands::datasources::datasources_command_from_matches>},
    {"files", [](cli::Command c) { return files_command_augment(std::move(c).about("Manage file uploads (beta)")); },
     cli::read_as<CliCommand, &files_command_from_matches>},
    {"pages", [](cli::Command c) { return pages_command_augment(std::move(c).about("Manage pages")); },
     cli::read_as<CliCommand, &pages_command_from_matches>},
    {"brivel-as-code",
     [](cli::Command c) {
       return as_code_command_augment(std::move(c).about("Manage Brivel-as-Code projects (beta)"));
     },
     cli::read_as<CliCommand, &as_code_commands_from_matches>},
    {"tools",
     [](cli::Command c) {
       // `tools` is hidden and marked as a subcommand group before its family adds its children.
       return tools_commands_augment(cli::subcommand_group(std::move(c).about("Call Brivel agent tools").hide()));
     },
     cli::read_as<CliCommand, &tools_commands_from_matches>},
    {"login", [](cli::Command c) { return shared::login_args_augment(std::move(c).about("Log in to Brivel")); },
     cli::read_as<CliCommand, &shared::login_args_from_matches>},
    {"tokens",
     [](cli::Command c) {
       return shared::tokens_args_augment(std::move(c).about("Manage internal connection API tokens"));
     },
     cli::read_as<CliCommand, &shared::tokens_command_from_matches>},
    {"logout", [](cli::Command c) { return shared::logout_args_augment(std::move(c).about("Log out of Brivel")); },
     cli::read_as<CliCommand, &shared::logout_args_from_matches>},
    {"whoami",
     [](cli::Command c) {
       return shared::whoami_args_augment(std::move(c).about("Show the authenticated Brivel user"));
     },
     cli::read_as<CliCommand, &shared::whoami_args_from_matches>},
    cli::leaf<CliCommand, Completions>("completions",
                                       [](cli::Command c) {
                                         // A leaf row has no reader argument here; the record type
                                         // Completions is given as a template argument instead.
                                         return std::move(c).about("Generate shell completions").hide();
                                       }),
    {"debug",
     [](cli::Command c) {
       // `debug` has no family builder, so its help text, hiding and long help are all set
       // directly.
       return std::move(c).about("Print debug information").hide().after_long_help(debug_long_help());
     },
     &read_nothing<Debug>},
    {"doctor",
     [](cli::Command c) {
       return std::move(c).about("Check the health of your Brivel CLI setup").after_long_help(debug_long_help());
     },
     &read_nothing<Doctor>},
    {"experiments",
     [](cli::Command c) {
       // The rows of kExperimentsTable are added here, and experiments_from_matches reads them
       // back with that same table.
       return cli::add_subcommands(cli::subcommand_group(std::move(c).about("Manage experimental features").hide()),
                                   kExperimentsTable);
     },
     cli::read_as<CliCommand, &experiments_from_matches>},
    cli::leaf<CliCommand, NukeArgs>("nuke",
                                    [](cli::Command c) {
                                      // `nuke` is hidden from help and gets its own shorter
                                      // environment section.
                                      return std::move(c)
                                          .about("Remove all Brivel CLI data (keychain tokens, config, workspace cache)")
                                          .hide()
                                          .after_long_help(nuke_long_help());
                                    }),
    cli::leaf<CliCommand, shared::UpdateArgs>(
        "update", [](cli::Command c) { return std::move(c).about("Update brv to the latest version"); }),
    {"skills",
     [](cli::Command c) { return skills_command_augment(std::move(c).about("Manage skills (alpha)").hide()); },
     cli::read_as<CliCommand, &skills_command_from_matches>},
    {"apps",
     [](cli::Command c) {
       return apps_commands_augment(cli::subcommand_group(std::move(c).about("Manage apps (experimental)").hide()));
     },
     cli::read_as<CliCommand, &apps_commands_from_matches>},
    {"workers",
     [](cli::Command c) { return workers_commands_augment(cli::subcommand_group(std::move(c).about("Manage workers (Beta)"))); },
     cli::read_as<CliCommand, &workers_commands_from_matches>},
    {"ravo",
     [](cli::Command c) {
       // `ravo` settings are applied to the node ravo_command_augment returned, after it has run.
       return cli::subcommand_group(ravo_command_augment(std::move(c)))
           .about("Manage Brivel Ravo (alpha)")
           .hide()
           .after_long_help(ravo_after_help());
     },
     cli::read_as<CliCommand, &ravo_command_from_matches>},
};
// Root table shared by cli_augment, which adds the subcommands, and read_top_level_command, which
// reads the choice. Row order follows the CliCommand alternatives.
constexpr cli::SubcommandTable<CliCommand> kCliTable{kCliRows};

}  // namespace

// Binds one required positional `shell`, converted by enum_arg into CompletionShell. The Bash
// default in the struct only applies to a default-built Completions.
cli::Bindings<Completions> Completions::command_line() {
  return {cli::bind(&Completions::shell,
                    shared::enum_arg<shared::CompletionShell>(
                        cli::Arg::positional("shell").required().help("Shell to generate completions for")))};
}

namespace {

// Runs after the global fields are bound. It takes the partly filled Cli by value, sets `command`
// from the chosen row and returns it; if reading fails, the error is returned instead.
cli::ParseResult<Cli> read_top_level_command(Cli cli, const cli::Matches& matches) {
  // BRV_TRY assigns straight into cli.command, so a failure returns before the Cli is returned.
  BRV_TRY(cli.command, cli::read_subcommand(matches, kCliTable));
  return cli;
}

}  // namespace

// Five global options, each bound to one Cli field. `env` and the two config-file options also
// take their value from an environment variable, and `unsafe_verbose` is accepted only together
// with `verbose` through requires_arg.
cli::Bindings<Cli> Cli::command_line() {
  using cli::Arg;
  // The bindings fill the five global fields first, then `then(&read_top_level_command)` fills
  // `command` from the same matches.
  return cli::Bindings<Cli>{
      cli::bind(&Cli::env, shared::enum_arg<shared::Environment>(
                               Arg::option("env").global().hide().env("BRIVEL_ENV").help("Environment to use"))),
      cli::bind(&Cli::verbose,
                Arg::flag("verbose").short_name('v').global().help("Show full error details including source chains")),
      cli::bind(&Cli::unsafe_verbose, Arg::flag("unsafe_verbose")
                                          .global()
                                          .hide()
                                          .requires_arg("verbose")
                                          .help("Show un-redacted auth headers in verbose output")),
      cli::bind(&Cli::workers_config_file,
                shared::path_arg(Arg::option("workers_config_file")
                                     .global()
                                     .env("BRIVEL_WORKERS_CONFIG_FILE")
                                     .help("Path to workers.json config file (overrides default CWD lookup)"))),
      cli::bind(&Cli::apps_config_file,
                shared::path_arg(Arg::option("apps_config_file")
                                     .global()
                                     .hide()
                                     .env("BRIVEL_APPS_CONFIG_FILE")
                                     .help("Path to app.json config file (overrides default CWD lookup)"))),
  }
      .then(&read_top_level_command);
}

cli::Command cli_augment(cli::Command root) {
  // declare_args<Cli> puts the global options on the root before the table's subcommands are
  // added. The root itself is marked as a subcommand group.
  return cli::subcommand_group(cli::add_subcommands(cli::declare_args<Cli>(std::move(root)), kCliTable))
      .version(std::string(kVersion))
      .about("Brivel CLI (Beta)")
      .after_long_help(root_long_help());
}

// The tree is built fresh on each call. run_options uses it for rendering long help.
cli::Command cli_command() { return cli_augment(cli::Command("brv")); }

// read_args<Cli> goes through Cli::command_line, so the top-level command is read by
// read_top_level_command as the final step.
cli::ParseResult<Cli> cli_from_matches(const cli::Matches& matches) { return cli::read_args<Cli>(matches); }

}  // namespace brv::main
