#pragma once

#include "commands/context_fwd.h"
#include "commands/pages/pages_tree.h"

// `brv pages <subcommand>`: the chosen subcommand's run, found beside its
// record (commands/run_leaf.h).
namespace brv::commands::pages {

Status run_pages_command(Context& ctx, const PagesCommand& command);

}  // namespace brv::commands::pages
