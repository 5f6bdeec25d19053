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

}  // namespace brv::commands::workers::create
