#pragma once

#include "commands/context_fwd.h"
#include "commands/shared/env/env_args.h"
#include "error/result.h"

// `brv apps env <subcommand>`: the env commands shared with `workers`, run
// against the app's worker: the app project file's environment check, the
// worker ID from the option or that file, then the shared routine with the
// app project file as its target.
namespace brv::commands::apps {

Status run_apps_env(Context& ctx, const shared::EnvCommand& command);

}  // namespace brv::commands::apps
