#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "api/http_client.h"
#include "api/trace.h"
#include "error/result.h"

namespace brv::public_api {

inline constexpr std::string_view kUnauthorizedHint =
    "Set BRIVEL_API_TOKEN, or run `brv login` to reuse a saved workspace token.";

// Passes a response with a status from 200 to 299 through untouched. Any
// other status reads the body (as text, ill-formed UTF-8 replaced) and
// becomes an error whose message begins with `context`: 401 the
// authentication error with the body's `message` (or "unauthorized") and the
// sign-in hint; others the API error carrying the status and quoting the
// body's `code` and `message`, or the whole body when it has no `message`.
Result<api::OpenResponse> map_public_api_error(api::OpenResponse response, std::string_view context,
                                               const api::Tracer& trace);

// The error map_public_api_error makes of a status outside 200 to 299 with
// the error body `body` as received (traced with `trace`).
CliError public_api_status_error(std::uint16_t status, const api::HttpHeaders& headers, std::string_view body,
                                 std::string_view context, const api::Tracer& trace);

// Reads the body of a successful response as one JSON value (white space
// around it allowed). Failures: the network error (unreadable body) or the
// JSON error (anything else), each with `context` as the message.
//
// Both trace the body they read with `trace` (the run's tracer: nothing
// without --verbose; secret fields of a JSON body shown only with
// --unsafe-verbose).
Result<nlohmann::json> read_json_response(api::OpenResponse response, std::string_view context,
                                          const api::Tracer& trace);
// The body that read_json_response reads, as it came, for a caller that
// reads the JSON its own way (its parse error is the JSON error with
// `context` as the message, as there).
Result<std::string> read_response_body(api::OpenResponse response, std::string_view context,
                                       const api::Tracer& trace);

// The largest body get_text takes unless its caller says otherwise.
inline constexpr std::size_t kMaxFetchedTextBytes = 512u * 1024 * 1024;

// A plain GET of `url` through `client` by the exchange step (no token, no
// version header, never traced), the body as text with ill-formed UTF-8
// replaced. A body longer than `max_bytes` is refused with the network error
// "<context>: the response body is larger than the limit of <limit>".
Result<std::string> get_text(const api::HttpClient& client, std::string_view url, std::string_view context,
                             std::size_t max_bytes = kMaxFetchedTextBytes);

}  // namespace brv::public_api
