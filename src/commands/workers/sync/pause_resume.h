#pragma once

#include "commands/context.h"
#include "commands/workers/sync_args.h"
#include "error/result.h"

// `brv workers sync pause` and `resume`: switch a sync capability's
// disabled flag so its schedule stops or starts again.
namespace brv::commands::workers::sync {

namespace pause {
Status run(Context& ctx, const Args& args);
}  // namespace pause

namespace resume {
// After the switch, looks up the capability's database link (a second
// request whose failure only means there is no link).
Status run(Context& ctx, const Args& args);
}  // namespace resume

}  // namespace brv::commands::workers::sync
