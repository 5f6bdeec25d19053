#pragma once

#include "commands/context_fwd.h"
#include "commands/shared/env_command.h"
#include "error/result.h"

// `brv apps env <subcommand>`: the env commands shared with `workers`, run
// against the app's worker. Not in this build yet: each answers
// "`<command path>` is not built yet".
namespace brv::commands::apps {

Status run_apps_env(Context& ctx, const shared::EnvCommand& command);

}  // namespace brv::commands::apps
