#pragma once

#include "commands/context.h"
#include "commands/workers/sync_args.h"
#include "error/result.h"

// `brv workers sync status`: the health of a worker's syncable capabilities
// as JSON, tab-separated lines, or the styled text on standard error, once
// or redrawn in place until interrupted (watch mode).
namespace brv::commands::workers::sync::status {

// Returns in watch mode only when a later poll fails (its error, after the
// cursor is shown again); Ctrl+C shows the cursor and ends the process as
// the signal does.
Status run(Context& ctx, const Args& args);

}  // namespace brv::commands::workers::sync::status
