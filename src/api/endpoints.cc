#include "api/endpoints.h"

#include <cstdlib>
#include <optional>
#include <utility>

#include "api/exchange.h"
#include "api/send_api_request.h"
#include "api/trace.h"
#include "json/text_writer.h"
#include "records/record_reader.h"
#include "records/record_writer.h"

namespace brv::api {
namespace {

// The source of a network error for an answer that does not decode: a
// decoding error caused by the JSON reader's error.
error::SourcePtr decoding_source(const json::ReadError& error) {
  return error::ErrorSource::make("error decoding response body", error.to_source());
}

// The answer of a successful response whose body has been received (and
// traced).
Status decode_traced_answer(const EndpointSpec& spec, std::string_view body, void* answer) {
  const bool checked = !spec.read_failure.empty();
  json::ReadStatus decoded = records::read_document(body, json::Input::Bytes, *spec.answer, answer);
  if (decoded) return {};
  if (checked) return CliError::response_json(std::string(spec.parse_failure), decoded.error().to_source());
  return CliError::network(std::string(spec.parse_failure), decoding_source(decoded.error()));
}

// The answer of a successful response whose body has been received.
Status decode_endpoint_answer(const ApiClient& client, const EndpointSpec& spec, std::string_view body,
                              const HttpHeaders& headers, void* answer) {
  if (!spec.read_failure.empty()) client.trace.response_body(body, trace_content_type(headers));
  return decode_traced_answer(spec, body, answer);
}

Status read_endpoint_answer(const ApiClient& client, const EndpointSpec& spec, OpenResponse& response, void* answer) {
  const bool checked = !spec.read_failure.empty();
  auto body = response.read_body();
  if (!body) {
    return CliError::network(std::string(checked ? spec.read_failure : spec.parse_failure), body.error().source());
  }
  return decode_endpoint_answer(client, spec, *body, response.headers(), answer);
}

// open_endpoint, the body received `receive_buffer` bytes at a time (0:
// libcurl's default).
Result<OpenResponse> open_endpoint_receiving(const ApiClient& client, const EndpointSpec& spec, const void* body,
                                             std::string_view context_fill, std::size_t receive_buffer) {
  BRV_TRY(std::string text, endpoint_body(spec, body, context_fill));
  HttpRequest request = api_post(client, spec.path, std::move(text));
  request.receive_buffer = receive_buffer;
  return send_api_request(client, std::move(request), endpoint_context(spec, context_fill));
}

}  // namespace

std::string endpoint_context(const EndpointSpec& spec, std::string_view fill) {
  std::string context(spec.context);
  if (auto at = context.find("{}"); at != std::string::npos) context.replace(at, 2, fill);
  return context;
}

Result<std::string> endpoint_body(const EndpointSpec& spec, const void* body, std::string_view context_fill) {
  auto text = records::to_text(json::Style::Compact, *spec.body, body);
  if (!text) {
    const CliError& cause = text.error();
    return CliError::network(endpoint_context(spec, context_fill), error::ErrorSource::make(cause.message(), cause.source_ptr()));
  }
  return std::move(text).value();
}

Result<OpenResponse> open_endpoint(const ApiClient& client, const EndpointSpec& spec, const void* body,
                                   std::string_view context_fill) {
  return open_endpoint_receiving(client, spec, body, context_fill, 0);
}

Status call_endpoint(const ApiClient& client, const EndpointSpec& spec, const void* body, void* answer,
                     std::string_view context_fill) {
  BRV_TRY(OpenResponse response, open_endpoint(client, spec, body, context_fill));
  switch (spec.answering) {
    case Answering::Record:
      return read_endpoint_answer(client, spec, response, answer);
    case Answering::Discard:
      return {};  // the response is dropped with its body unread
    case Answering::Stream:
      break;
  }
  // A streamed row is opened with open_endpoint; reaching here is a caller's mistake.
  std::abort();
}

Status receive_endpoint_answer(const ApiClient& client, const EndpointSpec& spec, const void* body,
                               const std::function<Status(std::string_view piece)>& take,
                               std::string_view context_fill) {
  // Only a record row has an answer to read; a checked one is traced whole.
  if (spec.answering != Answering::Record || !spec.read_failure.empty()) std::abort();
  // A long body comes in a few large receives rather than many of
  // libcurl's default 16 KiB.
  constexpr std::size_t kLongBodyReceiveBytes = 512 * 1024;
  BRV_TRY(OpenResponse response, open_endpoint_receiving(client, spec, body, context_fill, kLongBodyReceiveBytes));
  // Each piece is handled where it was received: nothing is copied to be
  // handed over, and no more than one piece of the transfer is held.
  Status taken;
  HttpResult<bool> received = response.read_through([&](std::string_view piece) {
    taken = take(piece);
    return taken.ok();
  });
  if (!taken) return taken;
  if (!received) return CliError::network(std::string(spec.parse_failure), received.error().source());
  return {};
}

Status decode_endpoint_body(const EndpointSpec& spec, std::string_view body, void* answer) {
  return decode_traced_answer(spec, body, answer);
}

PendingCall start_call(ExchangeBatch& batch, const ApiClient& client, const EndpointSpec& spec, const void* body,
                       std::string_view context_fill) {
  if (spec.answering != Answering::Record) std::abort();  // streamed and unread rows are not batched
  PendingCall call;
  call.spec = &spec;
  call.context = endpoint_context(spec, context_fill);
  auto text = endpoint_body(spec, body, context_fill);
  if (!text) {
    call.failure = std::move(text).error();
    return call;
  }
  call.id = batch.add(api_post(client, spec.path, std::move(text).value()));
  return call;
}

Status finish_call(const ApiClient& client, const PendingCall& call, std::optional<HttpResult<HttpResponse>> transfer,
                   void* answer) {
  if (call.failure) return *call.failure;
  if (!transfer) std::abort();  // a sent call is finished with its transfer
  BRV_TRY(const HttpResponse response, api_batch_response(client, std::move(*transfer), call.context));
  return decode_endpoint_answer(client, *call.spec, response.body, response.headers, answer);
}

}  // namespace brv::api
