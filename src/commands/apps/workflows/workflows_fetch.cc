/*
 * Shared start of `list` and `get`: check the environment, resolve the worker, open a session and
 * make one capabilities request. Before the response is returned, the workflow keys are written to
 * the completion cache, so completion follows the latest answer.
 */
#include "commands/apps/workflows/workflows_fetch.h"

#include "api/endpoint_calls.h"
#include "commands/apps/app_prologue.h"
#include "commands/apps/workflows/workflow_views.h"
#include "commands/context.h"
#include "commands/shared/workers_prologue.h"
#include "completions/caches.h"

namespace brv::commands::apps::workflows {

Result<FetchedCapabilities> fetch_app_workflows(Context& ctx, const std::optional<std::string>& worker_id) {
  BRV_TRY_STATUS(check_app_environment(ctx));
  FetchedCapabilities fetched;
  BRV_TRY(fetched.worker_id, resolve_app_worker_id(ctx, worker_id));
  BRV_TRY(api::ApiClient client, shared::session_client(ctx));
  BRV_TRY(fetched.response, api::list_capabilities(client, fetched.worker_id));
  // The cache is keyed by environment and worker ID, and it stores only the workflow entries of
  // the response.
  completions::cache_workflow_keys(ctx.env(), ctx.run_context().environment, fetched.worker_id,
                                   workflow_entries(fetched.response.capabilities));
  return fetched;
}

}  // namespace brv::commands::apps::workflows
