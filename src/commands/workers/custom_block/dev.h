#pragma once

#include <filesystem>
#include <optional>

#include "commands/context.h"
#include "commands/workers/custom_blocks_args.h"
#include "error/result.h"

// `brv workers customblocks dev`: the custom block dev shell in a worker
// directory, through the runner of the project's package manager. No
// credentials are touched.
//
//   1. the directory: PATH made canonical, else the working directory as is
//   2. the runner of the package manager detected there (npx or pnpm dlx)
//   3. the dimmed line "Running <program> <args>[ in <directory>]" on
//      standard error
//   4. the dev shell with inherited streams, waited for; a non-zero exit
//      code becomes brv's own, printed nothing for
namespace brv::commands::workers::custom_block::dev {

// The worker directory: `path` made canonical (links resolved), or the
// current directory as it is.
//   API  "Worker directory not found: <path>" (exit 5), "Path is not a
//        directory: <path>" (exit 5), each with its hint
//   I/O  "Failed to resolve worker directory <path>",
//        "Failed to determine current directory"
Result<std::filesystem::path> resolve_worker_directory(const std::optional<std::filesystem::path>& path);

}  // namespace brv::commands::workers::custom_block::dev
