#include "commands/workers/workers_command.h"

#include "commands/run_leaf.h"

namespace brv::commands::workers {

// Every leaf's run is declared beside its record, which workers_tree.h brings in.
Status run_workers_command(Context& ctx, const WorkersCommand& command) { return run_leaf(ctx, command); }

}  // namespace brv::commands::workers
