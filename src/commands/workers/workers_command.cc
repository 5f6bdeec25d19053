#include "commands/workers/workers_command.h"

#include "commands/run_leaf.h"
// The runs of every leaf below `workers`.
#include "commands/workers/availability.h"
#include "commands/workers/capabilities/list.h"
#include "commands/workers/create.h"
#include "commands/workers/custom_blocks/custom_blocks_command.h"
#include "commands/workers/databases/databases_command.h"
#include "commands/workers/delete_rename.h"
#include "commands/workers/deploy/deploy_command.h"
#include "commands/workers/download.h"
#include "commands/workers/env/env_command.h"
#include "commands/workers/exec/exec_command.h"
#include "commands/workers/get.h"
#include "commands/workers/list.h"
#include "commands/workers/new/new_command.h"
#include "commands/workers/oauth/oauth_command.h"
#include "commands/workers/runs/runs_command.h"
#include "commands/workers/sync/pause_resume.h"
#include "commands/workers/sync/state.h"
#include "commands/workers/sync/status.h"
#include "commands/workers/sync/trigger.h"
#include "commands/workers/tui.h"
#include "commands/workers/usage/usage.h"
#include "commands/workers/webhooks/list.h"
#include "commands/workers/webhooks/verification.h"

namespace brv::commands::workers {

Status run_workers_command(Context& ctx, const WorkersCommand& command) { return run_leaf(ctx, command); }

}  // namespace brv::commands::workers
