#pragma once

#include <string>
#include <vector>

#include "commands/context.h"
#include "commands/workers/sync/sync_lookups.h"
#include "error/result.h"

// The question before a redeploy of a worker whose syncs are bound to
// databases: a deploy that stops declaring such a sync releases its
// database from sync control.
namespace brv::commands::workers::deploy {

// Without an interactive terminal: the user error "Deploying this worker
// with linked databases requires confirmation." (hint: use --yes). Else the
// warning, the explanation, the linked databases (each URL once, in byte
// order) and "Continue deploying worker <id>?" (default no); a failed
// prompt is the I/O error "Failed to read confirmation".
Result<bool> confirm_database_release(Context& ctx, const std::vector<sync::SyncCollection>& links,
                                      const std::string& worker_id);

}  // namespace brv::commands::workers::deploy
