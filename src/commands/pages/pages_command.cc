#include "commands/pages/pages_command.h"

#include "commands/context.h"
#include "commands/run_leaf.h"

namespace brv::commands::pages {

// Each subcommand's run lives in its own file (create.cc, get.cc, edit.cc,
// trash.cc).
Status run_pages_command(Context& ctx, const PagesCommand& command) { return run_leaf(ctx, command); }

}  // namespace brv::commands::pages
