#pragma once

#include <functional>

#include "commands/context.h"
#include "commands/workers/sync_args.h"
#include "error/result.h"

// `brv workers sync <subcommand>`: runs the subcommand's operation, which
// does its own opening (worker ID, credentials).
namespace brv::commands::workers::sync {

// What `trigger --local` ends with while the local run is not in this build.
using LocalRunMissing = std::function<CliError()>;

Status run_sync_command(Context& ctx, const SyncCommand& command, const LocalRunMissing& local_run_missing);

}  // namespace brv::commands::workers::sync
