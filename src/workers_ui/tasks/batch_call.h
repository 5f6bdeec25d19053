#pragma once

// A catalogued internal API call (api/endpoint_catalogue.h) sent through an
// HttpBatch, so that the terminal UI can keep many calls in flight on its
// one thread and poll them between frames. The call takes the same road as
// api::call: the row's compact JSON body posted with the bearer token, the
// verbose trace of request and response, every failure a CliError whose
// message begins with the row's context text (api/send_error_mapping.h),
// and the answer decoded with the row's parse-failure text.
//
//   PendingCall call = start_call(batch, client, endpoints::kListWorkers, records::EmptyRequest{});
//   ... batch.poll(...) hands back the result for call.id ...
//   Result<records::ListWorkersResponse> workers = finish_call<records::ListWorkersResponse>(client, call, result);

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "api/api_client.h"
#include "api/endpoints.h"
#include "api/http_batch.h"
#include "error/result.h"
#include "records/field_table.h"

namespace brv::workers_ui::tasks {

struct PendingCall {
  const api::EndpointSpec* spec = nullptr;
  std::string context;  // the row's context text, filled
  // The request in the batch; none when the call failed before it was sent.
  std::optional<api::HttpBatch::Id> id;
  // Why it could not be sent: the body could not be written or the request
  // could not be built (the network error "<context>").
  std::optional<CliError> failure;
};

// Writes the body (an object of the row's body type), builds the request,
// traces it under the client's verbose flag and adds it to the batch. Only
// for rows whose answer is a record.
PendingCall start_call(api::HttpBatch& batch, const api::ApiClient& client, const api::EndpointSpec& spec,
                       const void* body, std::string_view context_fill = {});

template <class Body, class Answer>
PendingCall start_call(api::HttpBatch& batch, const api::ApiClient& client,
                       const api::Endpoint<Body, Answer>& endpoint, const Body& body,
                       std::string_view context_fill = {}) {
  return start_call(batch, client, endpoint.spec, &body, context_fill);
}

// The answer of a call whose transfer has finished (or that failed before
// it was sent; `transfer` is then ignored), decoded into `answer`, an object
// of the row's answer type.
Status finish_call(const api::ApiClient& client, const PendingCall& call,
                   std::optional<api::HttpResult<api::HttpResponse>> transfer, void* answer);

template <class Answer>
Result<Answer> finish_call(const api::ApiClient& client, const PendingCall& call,
                           std::optional<api::HttpResult<api::HttpResponse>> transfer) {
  if (call.spec->answer != &records::kType<Answer>) std::abort();  // a row read as another record
  Answer answer{};
  Status status = finish_call(client, call, std::move(transfer), &answer);
  if (!status) return std::move(status).error();
  return answer;
}

}  // namespace brv::workers_ui::tasks
