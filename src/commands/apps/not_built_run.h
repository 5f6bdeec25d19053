#pragma once

#include "commands/context_fwd.h"
#include "error/result.h"

namespace brv::commands::apps {

// The run of an apps command whose logic is not in this build. It prepares
// what the command will be handed (the run context: the environment chosen
// with the app config), so everything up to the command behaves as it will,
// then answers "`<command path>` is not built yet" (exit status 1).
Status answer_not_built(Context& ctx);

}  // namespace brv::commands::apps
