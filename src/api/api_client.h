#pragma once

#include <string>
#include <string_view>

#include "api/http_client.h"
#include "api/http_types.h"
#include "api/trace.h"
#include "config/session.h"

namespace brv::api {

// What every internal endpoint call needs. Made once per command run
// (commands::api_client_for) and lent to the endpoint calls; never changed
// after it is made, so several calls may use it at once.
struct ApiClient {
  std::string base_url;  // used as given: no slash added or removed
  std::string token;
  HttpClient http;       // no time limit; copies share the connection pool
  Tracer trace;          // the run's: request and response heads under --verbose
};

// Takes over the session of config::resolve_api_session (the workspace ID is
// dropped), sending through `http` and tracing with `trace`.
ApiClient new_api_client(config::ApiSession session, HttpClient http, Tracer trace = {});

// Starts a POST to the base URL followed directly by `path` (for example
// "/api/v3/workersListWorkers") with "Authorization: Bearer <token>". The
// request is not sent and its URL is not checked here; the caller attaches
// the body and hands it to the send step.
HttpRequest post_with_token(const ApiClient& client, std::string_view path);

}  // namespace brv::api
