#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "cli/bind.h"
#include "cli/command.h"
#include "cli/matches.h"
#include "commands/debug/debug_args.h"
#include "commands/doctor/doctor_args.h"
#include "commands/experiments/experiments_args.h"
#include "commands/nuke/nuke_args.h"
#include "commands/shared/enumerations.h"
#include "commands/shared/output_mode_args.h"
#include "commands/shared/sign_in_args.h"
#include "main/cli_families.h"

// The root of brv's command tree: the global options, the top-level commands
// in their fixed order, and the parsed command line.
namespace brv::main {

inline constexpr std::string_view kVersion = BRV_VERSION;

// `datasources`: one alternative per subcommand.
using commands::datasources::DatasourcesCommand;

struct Completions {
  commands::shared::CompletionShell shell = commands::shared::CompletionShell::Bash;
  bool operator==(const Completions&) const = default;
  static cli::Bindings<Completions> command_line();
};

using ExperimentsEnable = commands::experiments::Enable;
using ExperimentsDisable = commands::experiments::Disable;
using ExperimentsCommand = commands::experiments::Command;
using Experiments = commands::experiments::Args;

using NukeArgs = commands::nuke::Args;

using Debug = commands::debug::Args;
using Doctor = commands::doctor::Args;

// The chosen top-level command with everything parsed below it; one
// alternative per top-level command, in definition order.
using CliCommand = std::variant<ApiCommand,                        // api
                                commands::shared::auth::Args,      // auth
                                DatasourcesCommand,                // datasources
                                FilesCommand,                      // files
                                PagesCommand,                      // pages
                                AsCodeCommand,                     // brivel-as-code
                                ToolsCommand,                      // tools
                                commands::shared::LoginArgs,       // login
                                commands::shared::tokens::Args,    // tokens
                                commands::shared::LogoutArgs,      // logout
                                commands::shared::whoami::Args,    // whoami
                                Completions,                       // completions
                                Debug,                             // debug
                                Doctor,                            // doctor
                                Experiments,                       // experiments
                                NukeArgs,                          // nuke
                                commands::shared::UpdateArgs,      // update
                                SkillsCommand,                     // skills
                                AppsCommand,                       // apps
                                WorkersCommand,                    // workers
                                RavoCommand>;                      // ravo

// The parsed command line. The global values are taken as given (option,
// else environment variable); choosing defaults is left to the caller.
struct Cli {
  std::optional<commands::shared::Environment> env;
  bool verbose = false;
  bool unsafe_verbose = false;
  std::optional<std::filesystem::path> workers_config_file;
  std::optional<std::filesystem::path> apps_config_file;
  CliCommand command;

  // The global options, then the chosen top-level command.
  static cli::Bindings<Cli> command_line();
};

// Adds to `root` the five global options, the 21 top-level commands with
// everything below them, the version, about, long-help text and settings.
// Every experiment-gated item is hidden.
cli::Command cli_augment(cli::Command root);

// cli_augment applied to a new command "brv": the tree without experiment edits.
cli::Command cli_command();

// Reads the matches of a parse of the tree into Cli.
cli::ParseResult<Cli> cli_from_matches(const cli::Matches& matches);

}  // namespace brv::main
