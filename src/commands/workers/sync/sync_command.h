#pragma once

#include "commands/context.h"
#include "commands/workers/sync_args.h"
#include "error/result.h"

// `brv workers sync <subcommand>`: runs the subcommand's operation, which
// does its own opening (worker ID, credentials).
namespace brv::commands::workers::sync {

Status run_sync_command(Context& ctx, const SyncCommand& command);

}  // namespace brv::commands::workers::sync
