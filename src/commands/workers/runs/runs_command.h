#pragma once

#include "commands/context.h"
#include "commands/workers/runs_args.h"
#include "error/result.h"

// `brv workers runs list` and `brv workers runs logs`: one page of a
// worker's runs, and the log text of one run. Each makes one request.
namespace brv::commands::workers::runs {

namespace list {
// The environment check, worker ID, credentials (no sign-in), one list
// request; then the page as JSON, plain lines or a table (failed runs in
// red), and on standard error the hint to the next page when there is one.
Status run(Context& ctx, const Args& args);
}  // namespace list

namespace logs {
// The environment check, the run ID check, worker ID, credentials, one logs
// request; then the response as JSON, or the log text exactly as received.
Status run(Context& ctx, const Args& args);
}  // namespace logs

}  // namespace brv::commands::workers::runs
