#pragma once

#include "cli/arg.h"

// Argument pieces that several apps commands declare alike.
namespace brv::commands::apps {

// `--worker-id <WORKER_ID>`: the app's worker, a dashed UUID kept as typed;
// without it the logic reads the selected app config.
cli::Arg app_worker_id_option();

}  // namespace brv::commands::apps
