#pragma once

#include "api/api_client.h"
#include "commands/context.h"
#include "commands/ravo/status_args.h"
#include "error/result.h"
#include "output/output_mode.h"
#include "output/stdout_lock.h"
#include "records/apps/sign_in.h"

// `brv ravo status`: whether the workspace's Ravo storage can be used.
namespace brv::commands::ravo {

// The status in `mode`: the line "Status  <status>" (table), the bare word
// (plain), or the answer as pretty JSON ("Failed to serialize Ravo status").
// A failed write is "Failed to write output".
Status print_ravo_status(output::StdoutLock& out, const records::WorkspaceStatusResponse& answer,
                         output::OutputMode mode);

// One getStatus call on the entry's client, the status printed in the
// chosen mode, then with --check the user error "Ravo is not ready (status:
// <status>)." unless it is ready. Nothing is printed when the call fails.
Status run_status(Context& ctx, const brv::api::ApiClient& client, const StatusArgs& args);

}  // namespace brv::commands::ravo
