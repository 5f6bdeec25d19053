#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "config/environment.h"
#include "config/run_context.h"
#include "error/result.h"
#include "main/cli_tree.h"

// The second half of the main task: from the parsed command line to the one
// top-level command it names. Chooses the project file and the environment
// and runs the command, which ends with success or one CliError.
namespace brv::main {

// The project file of the run. For `apps`: the --apps-config-file value when
// given and not empty, else "app.json". For every other command: the
// --workers-config-file value when given (even empty), else none (the
// readers then use "workers.json" in the current directory).
std::optional<std::filesystem::path> project_file_path(const Cli& cli);

// The environment of a run: --env (or BRIVEL_ENV) when given, without
// reading the project file; else the project file's `environment`; else
// prod. A project file that is there but cannot be read or parsed also gives
// prod, and its error is kept so the run can say so.
struct EnvironmentChoice {
  config::Environment environment = config::kDefaultEnvironment;
  std::optional<CliError> unreadable_project_file;
};
EnvironmentChoice choose_environment(const Cli& cli, const std::optional<std::filesystem::path>& project_file);

// The warning shown when the project file was passed over: the file's error
// (with its cause) and the environment used instead.
std::string unreadable_project_file_warning(const CliError& error);

// The apps commands refuse a non-empty workers config override (option or
// BRIVEL_WORKERS_CONFIG_FILE) before doing anything: a usage error.
Status check_no_workers_config_override(const Cli& cli);

// One run of one top-level command: the parsed command line, the outside
// world, and the RunContext, which is worked out on first use (only commands
// that take the environment read the project file for it, and a passed-over
// file is warned about once, on standard error).
class Invocation {
public:
  Invocation(const Cli& cli, std::string command_path, const config::Services& services)
      : cli_(cli), command_path_(std::move(command_path)), services_(services) {}

  const Cli& cli() const { return cli_; }
  // "brv workers env list": the command as typed, for messages.
  const std::string& command_path() const { return command_path_; }
  const config::Services& services() const { return services_; }
  const config::RunContext& context();

private:
  const Cli& cli_;
  std::string command_path_;
  const config::Services& services_;
  std::optional<config::RunContext> context_;
};

// Runs the top-level command of `invocation` and returns its result.
Status dispatch(Invocation& invocation);

// The error of a command whose module is not in this build:
// "`<command path>` is not built yet" (exit status 1).
CliError not_built_error(const std::string& command_path);

}  // namespace brv::main
