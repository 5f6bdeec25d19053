#pragma once

#include <string_view>

#include "commands/context.h"
#include "commands/experiments/experiments_args.h"
#include "config/env.h"
#include "error/result.h"

// `brv experiments enable|disable <NAME>`: switches an experimental command
// group on or off in the `experiments` list of config.json. Neither looks at
// BRIVEL_CLI_EXPERIMENTS, which keeps overriding the file.
namespace brv::commands::experiments {

// Runs the subcommand, then prints `✔ Experiment "<name>" enabled` (or
// `disabled`) on standard error.
Status run(Context& ctx, const Args& args);

// Checks the name, then appends it to the list and writes config.json unless
// the list already holds it (the file is then left untouched).
Status enable(const config::Env& env, std::string_view name);

// Checks the name, then removes every entry equal to it and writes
// config.json in every case.
Status disable(const config::Env& env, std::string_view name);

}  // namespace brv::commands::experiments
