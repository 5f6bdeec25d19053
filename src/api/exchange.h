#pragma once

// The one exchange step under every request the program sends: internal
// and public API calls, sign-in calls, the token exchange, uploads to
// presigned addresses, downloads. In order:
//
//   1. the request is checked; one that cannot be built fails here, untraced;
//   2. the request line and headers are traced (credentials redacted unless
//      the tracer is unsafe), then `traced_body` when given;
//   3. the request is opened: a failure is a build error (the HTTP library
//      could not build what was checked, e.g. a file part) or a send error
//      (connection, TLS, time limit, redirects) — failed_to_build tells them
//      apart;
//   4. the response status line and headers are traced;
//   5. the open response is handed back, body unread.
//
// Callers map the outcome onto their own errors and statuses; none of them
// traces a request head or talks to the HTTP client directly. Whether
// anything is traced is the tracer's: the run's tracer (Context::tracer)
// under --verbose, or a default-made Tracer for the calls that are never
// traced (sign-in calls, the release check, downloads, presigned uploads).

#include <nlohmann/json_fwd.hpp>

#include "api/http_client.h"
#include "api/http_types.h"
#include "api/trace.h"

namespace brv::api {

HttpResult<OpenResponse> exchange(const HttpClient& client, HttpRequest request, const Tracer& trace,
                                  const nlohmann::json* traced_body = nullptr);

// True for an error of steps 1 and 3 that means the request could not be
// built; false for a failure to send it or to hear back.
inline bool failed_to_build(const HttpError& error) { return error.kind == HttpErrorKind::Build; }

}  // namespace brv::api
