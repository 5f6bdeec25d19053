/*
 * Runs the two `webhooks list` requests at the same time in one ExchangeBatch and pairs what comes
 * back, so one slow request does not hold up the start of the other.
 */
#include "commands/workers/webhooks/list_join.h"

#include <optional>

#include "api/endpoint_catalogue.h"
#include "api/exchange.h"

namespace brv::commands::workers::webhooks {

WebhooksListResults join_webhooks_list_requests(const api::ApiClient& client, std::string_view worker_id) {
  namespace ep = api::endpoints;
  api::ExchangeBatch batch(client.http, client.trace);
  const records::WorkerIdRequest body{std::string(worker_id)};
  const api::PendingCall list_call = api::start_call(batch, client, ep::kListCapabilities, body);
  const api::PendingCall worker_call = api::start_call(batch, client, ep::kGetWorker, body);

  std::optional<api::HttpResult<api::HttpResponse>> list_transfer;
  std::optional<api::HttpResult<api::HttpResponse>> worker_transfer;
  // Finished transfers are matched by call ID, not by position. A call with no finished entry
  // leaves its optional empty, and finish_call receives it that way.
  for (api::ExchangeBatch::Finished& finished : batch.wait_all()) {
    if (finished.id == list_call.id) list_transfer = std::move(finished.result);
    if (finished.id == worker_call.id) worker_transfer = std::move(finished.result);
  }
  // The pair order, list then worker, is the one WebhooksListResults declares.
  return {api::finish_call<records::ListCapabilitiesResponse>(client, list_call, std::move(list_transfer)),
          api::finish_call<records::GetWorkerResponse>(client, worker_call, std::move(worker_transfer))};
}

}  // namespace brv::commands::workers::webhooks
