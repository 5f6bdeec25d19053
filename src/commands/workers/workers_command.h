#pragma once

#include "commands/context.h"
#include "commands/workers/workers_tree.h"
#include "error/result.h"

// `brv workers <subcommand>`: the chosen subcommand's run, found beside its
// record (commands/run_leaf.h). Each run starts with the steps it needs
// (commands/shared/workers_prologue.h), the environment check of the
// project file first.
namespace brv::commands::workers {

Status run_workers_command(Context& ctx, const WorkersCommand& command);

}  // namespace brv::commands::workers
