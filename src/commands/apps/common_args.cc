/*
 * Builds the apps `--worker-id` option from the shared worker-ID option, with apps help text.
 */
#include "commands/apps/common_args.h"

#include "commands/shared/worker_id_arg.h"

namespace brv::commands::apps {

cli::Arg app_worker_id_option() {
  return shared::worker_id_option("Worker ID (reads from the selected app config if omitted)");
}

}  // namespace brv::commands::apps
