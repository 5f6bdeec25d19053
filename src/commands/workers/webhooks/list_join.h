#pragma once

#include <string_view>
#include <utility>

#include "api/api_client.h"
#include "error/result.h"
#include "records/capabilities/capability.h"
#include "records/workers/worker.h"

namespace brv::commands::workers::webhooks {

// The answers of `webhooks list`'s two requests: the capability list first,
// then the worker.
using WebhooksListResults =
    std::pair<Result<records::ListCapabilitiesResponse>, Result<records::GetWorkerResponse>>;

// Sends the capability list request and the worker request for `worker_id`
// together and waits until both have ended, whatever the first outcome.
// Each failure is carried in its own result; nothing fails here itself.
WebhooksListResults join_webhooks_list_requests(const api::ApiClient& client, std::string_view worker_id);

}  // namespace brv::commands::workers::webhooks
