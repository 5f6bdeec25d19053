/*
 * Starts and finishes one catalogued call over a batch. start_call fills the context, writes the
 * body and adds the request, and keeps any failure from before sending in the PendingCall.
 * finish_call returns that kept failure, or turns a transport error, a 401 or a status outside 2xx
 * into a CliError; otherwise it decodes the body into the row's answer type.
 */
#include "workers_ui/tasks/batch_call.h"

#include <utility>

#include "api/send_error_mapping.h"
#include "api/trace.h"
#include "json/read_error.h"
#include "records/record_reader.h"
#include "text/utf8.h"

namespace brv::workers_ui::tasks {
namespace {

// The answer of a successful response, as the row reads it.
Status decode_answer(const api::ApiClient& client, const api::EndpointSpec& spec, const api::HttpResponse& response,
                     void* answer) {
  // A row with a read-failure text gets its response body traced, and a decoding failure then
  // becomes a response-JSON error; without that text it is a network error that wraps the decoding
  // detail.
  const bool checked = !spec.read_failure.empty();
  if (checked) client.trace.response_body(response.body, api::trace_content_type(response.headers));
  json::ReadStatus decoded = records::read_document(response.body, json::Input::Bytes, *spec.answer, answer);
  if (decoded) return {};
  if (checked) return CliError::response_json(std::string(spec.parse_failure), decoded.error().to_source());
  return CliError::network(std::string(spec.parse_failure),
                           error::ErrorSource::make("error decoding response body", decoded.error().to_source()));
}

}  // namespace

PendingCall start_call(api::HttpBatch& batch, const api::ApiClient& client, const api::EndpointSpec& spec,
                       const void* body, std::string_view context_fill) {
  if (spec.answering != api::Answering::Record) std::abort();  // streamed and unread rows are not batched
  PendingCall call;
  call.spec = &spec;
  call.context = api::endpoint_context(spec, context_fill);

  auto text = api::endpoint_body(spec, body, context_fill);
  if (!text) {
    call.failure = std::move(text).error();
    return call;
  }
  api::HttpRequest request = api::post_with_token(client, spec.path);
  request.set_body(std::move(text).value(), "application/json");
  // A request that cannot be built is never added to the batch; the call carries a network error
  // under its context.
  if (auto build_error = api::check_request(request)) {
    call.failure = CliError::network(call.context, build_error->source());
    return call;
  }
  client.trace.request(request.method, request.url, request.headers);
  call.id = batch.add(std::move(request));
  return call;
}

Status finish_call(const api::ApiClient& client, const PendingCall& call,
                   std::optional<api::HttpResult<api::HttpResponse>> transfer, void* answer) {
  if (call.failure) return *call.failure;
  if (!transfer) std::abort();  // a sent call is finished with its transfer
  if (!*transfer) return CliError::network(call.context, transfer->error().source());
  const api::HttpResponse& response = **transfer;

  client.trace.response(response.status, response.headers);
  // A 401 is checked before the 2xx range, so it becomes the unauthorized error and not the
  // general API error mapping.
  if (response.status == 401) return api::unauthorized_error(call.context);
  // Any status outside 200 to 299, such as 404 or 500, goes to map_api_error, with the body read
  // as lossy UTF-8.
  if (response.status < 200 || response.status > 299) {
    return api::map_api_error(response.status, text::to_utf8_lossy(response.body), call.context, client.base_url);
  }
  return decode_answer(client, *call.spec, response, answer);
}

}  // namespace brv::workers_ui::tasks
