#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "commands/context.h"
#include "config/run_context.h"
#include "error/result.h"
#include "main/cli_tree.h"

// The second half of the main task: from the parsed command line to the one
// top-level command it names. Chooses the project file, hands the global
// options to the run's context and runs the command, which ends with success
// or one CliError.
namespace brv::main {

// The project file of the run. For `apps`: the --apps-config-file value when
// given and not empty, else "app.json". For every other command: the
// --workers-config-file value when given (even empty), else none (the
// readers then use "workers.json" in the current directory).
std::optional<std::filesystem::path> project_file_path(const Cli& cli);

// The apps commands refuse a non-empty workers config override (option or
// BRIVEL_WORKERS_CONFIG_FILE) before doing anything: a usage error.
Status check_no_workers_config_override(const Cli& cli);

// What the run's context takes from the parsed command line: the global
// options, the project file and the long help of the command tree.
commands::RunOptions run_options(const Cli& cli);

// Runs the top-level command of `cli` with `ctx` (made from run_options(cli))
// and returns its result. Every row calls one command's
// `run(Context&, const Args&)`.
Status dispatch(commands::Context& ctx, const Cli& cli);

}  // namespace brv::main
