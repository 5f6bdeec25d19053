#pragma once

// The one road of every catalogued internal API call. Each endpoint is a row
// of data (api/endpoint_catalogue.h): its path, request body record, answer
// record, context text and parse-failure text, and how its answer is taken.
// The functions here send any row; no endpoint has send logic of its own.
//
//   Result<records::ListWorkersResponse> workers =
//       call(client, endpoints::kListWorkers, records::EmptyRequest{});
//
// The named operations of api/endpoint_calls.h are one-line wrappers of
// `call` over the rows.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "api/api_client.h"
#include "api/http_client.h"
#include "error/result.h"
#include "records/field_table.h"

namespace brv::api {

class ExchangeBatch;

// How a successful answer is taken.
enum class Answering : std::uint8_t {
  Record,   // the whole body is read and decoded into the answer record
  Discard,  // the body is dropped unread: any body, or none, is a success
  Stream,   // the open response goes to the caller, who reads it line by line
};

// One row of the catalogue.
struct EndpointSpec {
  std::string_view call;  // the operation's name, e.g. "list_workers"
  std::string_view path;  // e.g. "/api/v3/workersListWorkers"
  const records::TypeDesc* body = nullptr;    // the request body's type
  const records::TypeDesc* answer = nullptr;  // Answering::Record only
  Answering answering = Answering::Record;
  // Begins the message of every failure of the request. A "{}" in it is
  // filled with the caller's value (the capability type of
  // set_capability_disabled).
  std::string_view context;
  // A successful answer that cannot be read or decoded (Answering::Record).
  std::string_view parse_failure;
  // When set: a body that cannot be read gives this text instead, the body
  // is shown under --verbose before it is decoded, and a body that does not
  // decode gives the parse error (CliError::ResponseJson) rather than the
  // network error. Only list_capabilities reads its answer this way.
  std::string_view read_failure;
};

// The answer type of an endpoint whose answer is not read.
struct NoAnswer {};

// A row with its body and answer types, so that `call` is typed. `Answer`
// is the answer record, NoAnswer or OpenResponse (streamed).
template <class Body, class Answer>
struct Endpoint {
  EndpointSpec spec;
};

template <class Body, class Answer>
constexpr Endpoint<Body, Answer> record_endpoint(std::string_view call, std::string_view path,
                                                 std::string_view context, std::string_view parse_failure,
                                                 std::string_view read_failure = {}) {
  return {{call, path, &records::kType<Body>, &records::kType<Answer>, Answering::Record, context, parse_failure,
           read_failure}};
}

template <class Body>
constexpr Endpoint<Body, NoAnswer> unread_endpoint(std::string_view call, std::string_view path,
                                                   std::string_view context) {
  return {{call, path, &records::kType<Body>, nullptr, Answering::Discard, context, {}, {}}};
}

template <class Body>
constexpr Endpoint<Body, OpenResponse> streamed_endpoint(std::string_view call, std::string_view path,
                                                         std::string_view context) {
  return {{call, path, &records::kType<Body>, nullptr, Answering::Stream, context, {}, {}}};
}

// The row's context text, "{}" filled with `fill`.
std::string endpoint_context(const EndpointSpec& spec, std::string_view fill = {});

// The compact JSON body of `body`, an object of the row's body type. A body
// that cannot be written gives the network error "<context>".
Result<std::string> endpoint_body(const EndpointSpec& spec, const void* body, std::string_view context_fill = {});

// Writes the body, posts it to the row's path with the bearer token and
// waits for the response head (api/send_api_request.h maps every failure to
// an error beginning with the context text). A success is handed back with
// its body unread.
Result<OpenResponse> open_endpoint(const ApiClient& client, const EndpointSpec& spec, const void* body,
                                   std::string_view context_fill = {});

// open_endpoint, then the answer as the row says: decoded into `answer` (an
// object of the row's answer type; a body that cannot be read or decoded
// gives the network error "<parse failure>", whose source is the decoding
// error), or dropped unread (`answer` unused). Not for streamed rows.
Status call_endpoint(const ApiClient& client, const EndpointSpec& spec, const void* body, void* answer,
                     std::string_view context_fill = {});

// open_endpoint for a record row, then its body handed to `take` piece by
// piece as it arrives (each straight from where it was received, in large
// receives), never held whole. A body that breaks off, or that is longer
// than a whole read may be (kMaxResponseBodyBytes, counted as it arrives),
// is the network error "<parse failure>" (the latter naming the limit);
// the first failure of `take` ends the reading and is returned. Not for a
// row with a read-failure text (its body is traced whole).
Status receive_endpoint_answer(const ApiClient& client, const EndpointSpec& spec, const void* body,
                               const std::function<Status(std::string_view piece)>& take,
                               std::string_view context_fill = {});

// The answer of such a row decoded from its whole body into `answer`, as
// call_endpoint decodes it, with the row's errors.
Status decode_endpoint_body(const EndpointSpec& spec, std::string_view body, void* answer);

// The typed form: the answer record, nothing (Status) for an answer that is
// not read, or the open response of a streamed call.
template <class Body, class Answer>
auto call(const ApiClient& client, const Endpoint<Body, Answer>& endpoint, const Body& body,
          std::string_view context_fill = {}) {
  if constexpr (std::is_same_v<Answer, OpenResponse>) {
    return open_endpoint(client, endpoint.spec, &body, context_fill);
  } else if constexpr (std::is_same_v<Answer, NoAnswer>) {
    return call_endpoint(client, endpoint.spec, &body, nullptr, context_fill);
  } else {
    Answer answer{};
    Status status = call_endpoint(client, endpoint.spec, &body, &answer, context_fill);
    if (!status) return Result<Answer>(std::move(status).error());
    return Result<Answer>(std::move(answer));
  }
}

// ---- Calls awaited together ------------------------------------------------
//
// A record row's call sent in an ExchangeBatch (api/exchange.h) made with the
// client's HTTP client and tracer, so that several calls are in flight at
// once on one thread (the terminal UI, requests a command awaits together):
// the request, trace, error mapping and decoding of `call`.
//
//   ExchangeBatch batch(client.http, client.trace);
//   PendingCall workers = start_call(batch, client, endpoints::kListWorkers, records::EmptyRequest{});
//   ... batch.poll(...) or batch.wait_all() hands back the transfer of workers.id ...
//   Result<records::ListWorkersResponse> listed = finish_call<records::ListWorkersResponse>(client, workers, transfer);

struct PendingCall {
  const EndpointSpec* spec = nullptr;
  std::string context;  // the row's context text, filled
  // The request in the batch; none when the call failed before it was sent.
  std::optional<std::size_t> id;
  // Why it was not sent: its body could not be written (the network error
  // "<context>").
  std::optional<CliError> failure;
};

// Writes the body (an object of the row's body type) and adds the request
// to the batch, which traces it. Only for rows whose answer is a record.
PendingCall start_call(ExchangeBatch& batch, const ApiClient& client, const EndpointSpec& spec, const void* body,
                       std::string_view context_fill = {});

template <class Body, class Answer>
PendingCall start_call(ExchangeBatch& batch, const ApiClient& client, const Endpoint<Body, Answer>& endpoint,
                       const Body& body, std::string_view context_fill = {}) {
  return start_call(batch, client, endpoint.spec, &body, context_fill);
}

// The answer of a call whose transfer the batch handed back (or that failed
// before it was sent; `transfer` is then ignored), decoded into `answer`, an
// object of the row's answer type. A body cut off after the head is the
// network error "<context>".
Status finish_call(const ApiClient& client, const PendingCall& call, std::optional<HttpResult<HttpResponse>> transfer,
                   void* answer);

template <class Answer>
Result<Answer> finish_call(const ApiClient& client, const PendingCall& call,
                           std::optional<HttpResult<HttpResponse>> transfer) {
  if (call.spec->answer != &records::kType<Answer>) std::abort();  // a row read as another record
  Answer answer{};
  Status status = finish_call(client, call, std::move(transfer), &answer);
  if (!status) return std::move(status).error();
  return answer;
}

}  // namespace brv::api
