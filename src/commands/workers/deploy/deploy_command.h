#pragma once

#include "commands/context.h"
#include "commands/workers/deploy_args.h"
#include "error/result.h"

namespace brv::commands::workers::deploy {

// `brv workers deploy`: the output mode first, then the deploy, then its
// summary (nothing when the user declined the database-release question).
Status run(Context& ctx, const Args& args);

}  // namespace brv::commands::workers::deploy
