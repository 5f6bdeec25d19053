#pragma once

#include "commands/apps/apps_tree.h"
#include "commands/context_fwd.h"
#include "error/result.h"

// `brv apps <subcommand>`: the chosen subcommand's run, found beside its
// record (commands/run_leaf.h). The env commands, whose records are shared
// with `workers`, run through the apps env entry instead.
namespace brv::commands::apps {

Status run_apps_command(Context& ctx, const AppsCommand& command);

}  // namespace brv::commands::apps
