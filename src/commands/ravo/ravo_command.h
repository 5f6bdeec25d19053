#pragma once

#include "commands/context.h"
#include "commands/ravo/ravo_tree.h"
#include "error/result.h"

// The entry of every `brv ravo` command.
namespace brv::commands::ravo {

// Runs the chosen leaf (its own checks of its input first, then the
// sign-in of ravo_session.h, then its calls).
Status run(Context& ctx, const RavoCommand& command);

}  // namespace brv::commands::ravo
