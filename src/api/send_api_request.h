#pragma once

// The one road of every token-carrying internal API call:
//
//   auto reply = call_api(client, "/api/v3/workersListWorkers", "{}",
//                         "Failed to list workers", "Failed to parse list workers response");
//   if (!reply) return std::move(reply).error();
//   ... decode reply->body ...
//
// Through the exchange step (api/exchange.h) with the client's tracer: under
// --verbose the request (line and the headers the call sets) and the
// response (status line and headers) are traced on standard error; bodies
// are not. Every failure becomes a CliError whose message begins with the
// context text (see send_error_mapping.h).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "api/api_client.h"
#include "api/http_client.h"
#include "api/http_types.h"
#include "error/result.h"

namespace brv::api {

// Sends a prepared request (from post_with_token, its body attached) and
// waits for the response head. In order: a request that cannot be built
// gives the network error "<context>" with the build error as its source,
// untraced; the request is traced; a failure to send (connection, TLS, time
// limit, too many redirects) gives the network error "<context>" with the
// HTTP client's error as its source; the response is traced; a status in
// 200 to 299 hands back the response with its body unread; any other status
// is mapped by map_api_error (a 401 without reading the body).
Result<OpenResponse> send_api_request(const ApiClient& client, HttpRequest request, std::string_view context);

// The status step of send_api_request: nothing for 200 to 299; 401 the
// authentication error, the body unread; any other status the error of
// map_api_error over the error body, which `error_body` gives (decoded as
// UTF-8, invalid sequences replaced; empty when it cannot be received).
Status check_api_status(const ApiClient& client, std::uint16_t status, std::string_view context,
                        const std::function<std::string()>& error_body);

// The outcome of a request sent in an ExchangeBatch (api/exchange.h) made
// with the client's HTTP client and tracer, mapped as send_api_request maps
// its own: a build or send failure is the network error "<context>" with the
// HTTP client's error as its source, a status the error of
// check_api_status; a success is handed back read whole.
Result<HttpResponse> api_batch_response(const ApiClient& client, HttpResult<HttpResponse> transfer,
                                        std::string_view context);

// post_with_token with the compact JSON body `json_body` ("application/json")
// attached: the request of open_api_request, for a batch to send.
HttpRequest api_post(const ApiClient& client, std::string_view path, std::string json_body);

// A POST of the compact JSON body `json_body` ("application/json") to the
// client's base URL followed by `path`, with the bearer token, through
// send_api_request. The streamed calls read the open response line by line
// (OpenResponse::read_line).
Result<OpenResponse> open_api_request(const ApiClient& client, std::string_view path, std::string json_body,
                                      std::string_view context);

// A successful answer, read whole.
struct ApiReply {
  std::uint16_t status = 0;
  HttpHeaders headers;  // names in lower case
  std::string body;
};

// open_api_request, then the whole body. A body that cannot be received
// gives the network error `read_failure` (the endpoint's own text, e.g.
// "Failed to parse list workers response") with the HTTP client's error as
// its source.
Result<ApiReply> call_api(const ApiClient& client, std::string_view path, std::string json_body,
                          std::string_view context, std::string_view read_failure);

}  // namespace brv::api
