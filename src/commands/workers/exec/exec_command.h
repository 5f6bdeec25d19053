#pragma once

#include "commands/context.h"
#include "commands/workers/exec_args.h"
#include "error/result.h"

// `brv workers exec KEY`: runs one capability of a worker on the platform
// (its result, or with --stream its log lines as they come) or, with
// --local, in the project on this machine.
namespace brv::commands::workers::exec {

// Local: the input, then the local run; no worker, credentials or request.
// Remote: worker ID, credentials (no sign-in), input, one request.
Status run(Context& ctx, const Args& args);

}  // namespace brv::commands::workers::exec
