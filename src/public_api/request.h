#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/exchange.h"
#include "api/http_client.h"
#include "api/trace.h"
#include "error/result.h"
#include "public_api/request_url.h"

namespace brv::public_api {

inline constexpr std::string_view kVersionHeader = "Brivel-Version";

// A byte range of a file open as `descriptor` (borrowed: open until the
// request is done), streamed as the part "file" of a multipart upload.
struct FileSlice {
  int descriptor = -1;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// One call of the public REST API, filled by the caller and consumed by
// send_public_api_request. The body is none, compact JSON, or (with `file`
// or `file_slice`) a multipart form whose part "file" streams the file and
// whose text fields come from `body`.
struct PublicApiRequest {
  std::string method = "GET";
  std::string path;  // with or without leading/trailing "/"; may carry a query
  QueryPairs query;  // appended in order
  std::vector<std::pair<std::string, std::string>> headers;  // added after the fixed two
  std::optional<nlohmann::json> body;
  std::optional<std::filesystem::path> file;
  std::optional<FileSlice> file_slice;           // instead of `file`
  std::optional<std::string> file_content_type;  // none: guessed from `file` (octet-stream for a slice)
  std::optional<std::string> file_name;          // none: last component of `file` ("upload.bin" for a slice)
  std::string base_url;  // trailing "/" ignored
  // The URL that public_api_url makes of base_url, path and query, when the
  // caller made it already (to send many requests to one URL); those three
  // are then not read.
  std::optional<std::string> url;
  std::string version;   // the "Brivel-Version" value, sent even when empty
  std::string token;     // sent as "Bearer <token>", even when empty
  api::Tracer trace;     // the run's (Context::tracer): nothing traced without --verbose
  std::function<void()> on_sent;  // as HttpRequest::on_sent (send_public_api_request only)
  std::size_t receive_buffer = 0;  // as HttpRequest::receive_buffer
};

// Builds the request (URL, "Authorization", "Brivel-Version", the extra
// headers, the body), sends it through `client` by the exchange step (traced
// with the request's tracer, the JSON body after the head) and returns the
// response when its status is 200 to 299, body unread. Any other status is
// the error of map_public_api_error with the context "Public API request
// failed". Nothing is retried; no time limit is set here.
Result<api::OpenResponse> send_public_api_request(const api::HttpClient& client, PublicApiRequest request);

// The same request awaited with others: built as above (a request that
// cannot be built fails here) and added to `batch`, which traces it as the
// exchange step does; make the batch with the request's tracer.
Result<api::ExchangeBatch::Id> add_public_api_request(api::ExchangeBatch& batch, const PublicApiRequest& request);

// The outcome of a request of add_public_api_request, mapped as
// send_public_api_request maps its own (an error body traced with `trace`);
// a success is handed back read whole.
Result<api::HttpResponse> public_api_batch_response(api::HttpResult<api::HttpResponse> transfer,
                                                    const api::Tracer& trace);

}  // namespace brv::public_api
