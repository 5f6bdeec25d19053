#pragma once

// The env subcommands (`set`, `list`, `unset`, `pull`, `push`) against one
// worker's environment variables. `workers env` runs them with the workers
// project file; `apps env` with the app project file, after resolving the
// worker ID itself and putting it into the command.

#include "commands/context.h"
#include "commands/shared/env/env_args.h"
#include "config/session.h"
#include "error/result.h"

namespace brv::commands::shared::env {

// How the worker ID is looked up; it and the credentials come from the
// run's project file.
struct EnvTarget {
  // What the project file's worker ID is called in messages and hints.
  const config::WorkerIdContext* wording = &config::kWorkersWorkerIdContext;
};

// Runs one env subcommand against `target`: results on standard output,
// every other line on standard error. The file of `pull` is written whole
// through a temporary file beside it, only after every request and question
// has succeeded.
Status run_env(Context& ctx, const shared::env::set::Args& args, const EnvTarget& target);
Status run_env(Context& ctx, const shared::env::list::Args& args, const EnvTarget& target);
Status run_env(Context& ctx, const shared::env::unset::Args& args, const EnvTarget& target);
Status run_env(Context& ctx, const shared::env::pull::Args& args, const EnvTarget& target);
Status run_env(Context& ctx, const shared::env::push::Args& args, const EnvTarget& target);
// Whichever `command` holds.
Status run_env_command(Context& ctx, const shared::EnvCommand& command, const EnvTarget& target);

}  // namespace brv::commands::shared::env

