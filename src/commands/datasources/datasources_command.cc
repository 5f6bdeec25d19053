#include "commands/datasources/datasources_command.h"

#include "commands/run_leaf.h"

namespace brv::commands::datasources {

// Every leaf's run is declared beside its record in datasources_args.h.
Status run(Context& ctx, const DatasourcesCommand& command) { return run_leaf(ctx, command); }

}  // namespace brv::commands::datasources
