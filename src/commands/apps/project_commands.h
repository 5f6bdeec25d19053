#pragma once

#include "commands/apps/project_args.h"
#include "commands/context.h"
#include "error/result.h"

// The runs of `apps new`, `link`, `deploy` and `setup`. Not in this build
// yet: each answers "`<command path>` is not built yet".
namespace brv::commands::apps {

namespace new_ {
Status run(Context& ctx, const Args& args);
}  // namespace new_

namespace link {
Status run(Context& ctx, const Args& args);
}  // namespace link

namespace deploy {
Status run(Context& ctx, const Args& args);
}  // namespace deploy

namespace setup {
Status run(Context& ctx, const Args& args);
}  // namespace setup

}  // namespace brv::commands::apps
