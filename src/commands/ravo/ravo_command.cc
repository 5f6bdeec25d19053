#include "commands/ravo/ravo_command.h"

#include "commands/run_leaf.h"

namespace brv::commands::ravo {

// Every leaf's run is declared beside its record, which ravo_tree.h brings in.
Status run(Context& ctx, const RavoCommand& command) { return run_leaf(ctx, command); }

}  // namespace brv::commands::ravo
