#pragma once

#include "commands/context.h"
#include "commands/workers/webhooks_args.h"
#include "error/result.h"

namespace brv::commands::workers::webhooks {

// `list`, or `verification enable|disable`.
Status run_webhooks_command(Context& ctx, const WebhooksCommand& command);

}  // namespace brv::commands::workers::webhooks
