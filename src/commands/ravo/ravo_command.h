#pragma once

#include "commands/context.h"
#include "commands/ravo/ravo_tree.h"
#include "error/result.h"

// The entry of every `brv ravo` command.
namespace brv::commands::ravo {

// In order: the checks the chosen subcommand makes of its input before
// anything else (a declaration file, a column definition; a failure ends the
// command before any credential is looked at), the base URL, token and
// workspace of the run's environment (no workspace given), one internal API
// client, then the subcommand on that client. `status` runs here. After a
// successful `columns create` with a related collection, that collection is
// added to the related-collection completion cache.
Status run(Context& ctx, const RavoCommand& command);

}  // namespace brv::commands::ravo
