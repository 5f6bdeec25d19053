#pragma once

#include "commands/context.h"
#include "commands/shared/sign_in_args.h"
#include "error/result.h"

// `logout`: forgets the signed-in workspaces of an environment.
namespace brv::commands::logout {

using Args = shared::LogoutArgs;

// For the selected environment (or local, dev, stg and prod in this order
// with --all-environments): removes its cached workspaces, deletes their
// saved tokens and clears its default workspace; the first error ends it.
// Prints "Logged out" when any workspace was removed, else "Already logged
// out". The pending login, tokens of workspaces that are not cached and
// BRIVEL_API_TOKEN are left alone.
Status run(Context& ctx, const Args& args);

}  // namespace brv::commands::logout
