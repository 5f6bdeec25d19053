#pragma once

#include <string>
#include <string_view>

#include "commands/context.h"
#include "commands/workers/custom_blocks_args.h"
#include "error/result.h"

// `brv workers customblocks quickstart`: a worker built on the platform from
// a custom block template, then its source project downloaded. In order,
// each step's error ending the command:
//
//   1. the destination (DIRECTORY, the prompt, or "."), made absolute
//   2. no ".." component in it
//   3. the source-recovery checks (project-relative workers config path; a
//      new or empty destination, the working directory allowed)
//   4. the nearest existing ancestor is a writable directory
//   5. the workspace picked when ambiguous, the credentials, the client
//   6. under the spinner "Building custom block...": POST
//      workersCreateWorkerFromTemplate {"name", "template"}
//   7. `ok` false: API error "Template build failed for worker <id>."
//   8. the source download into the destination; when it fails, a warning
//      names the command that recovers the source of the built worker
//   9. the result: a success line, a tab-separated line or the JSON record
//
// A built worker is never deleted, whatever fails after it.
namespace brv::commands::workers::custom_block::quickstart {

// The warning printed when the source of a built worker cannot be
// downloaded. The workspace ID is quoted for a POSIX shell.
std::string recovery_warning(std::string_view worker_id, std::string_view workspace_id);

}  // namespace brv::commands::workers::custom_block::quickstart
