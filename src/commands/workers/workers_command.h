#pragma once

#include <functional>

#include "commands/context.h"
#include "commands/workers/workers_tree.h"
#include "error/result.h"

// `brv workers <subcommand>`: the environment check of the project file,
// then the subcommand.
namespace brv::commands::workers {

// A project file made for another environment than the run's stops every
// subcommand but `new` and `customblocks` (and `availability` while
// BRIVEL_WORKSPACE_ID is set and not empty) before anything else runs; its
// read and parse errors stop them too.
Status check_workers_environment(Context& ctx, const WorkersCommand& command);

// The error a subcommand ends with while its module is not in this build.
using NotBuilt = std::function<CliError()>;

// The environment check, then the subcommand's own run. Subcommands that are
// not built yet end with `not_built()`.
Status run_workers_command(Context& ctx, const WorkersCommand& command, const NotBuilt& not_built);

}  // namespace brv::commands::workers
