#pragma once

#include <string>

#include "commands/context.h"
#include "commands/workers/basic_args.h"
#include "error/result.h"

// `brv workers create`: registers a new, empty worker and binds the project
// file to it. No code is built or uploaded.
namespace brv::commands::workers::create {

// "Delete workers.json to create a new worker, or run `brv workers deploy`
// to update the existing one."
extern const char* const kExistingWorkerHint;

// In order, stopping at the first error: a project file that already names
// a worker refuses (before any prompt or request); the workspace choice;
// the credentials, signing in on demand; the name (--name, else the
// prompt); the create request under the spinner "Creating worker..."; the
// project file rewritten whole with the run's environment, the session's
// workspace and the new worker's ID; then the worker as pretty JSON, its
// plain line, or the success line "Worker created".
Status run(Context& ctx, const Args& args);

}  // namespace brv::commands::workers::create
