#pragma once

#include <string>
#include <string_view>

#include "api/http_client.h"
#include "api/http_types.h"

namespace brv::api {

// The session of the chosen environment and workspace: what the
// configuration resolves for a command that talks to the internal API.
struct ApiSession {
  std::string token;
  std::string base_url;
  std::string workspace_id;
};

// What every internal endpoint call needs. Made once per command run and
// lent to the endpoint calls; never changed after it is made, so several
// calls may use it at once.
struct ApiClient {
  std::string base_url;  // used as given: no slash added or removed
  std::string token;
  HttpClient http;       // no time limit; copies share the connection pool
  bool verbose = false;
  bool unsafe_verbose = false;
};

// Takes over the session (the workspace ID is dropped) and builds the HTTP
// client with no time limit.
ApiClient new_api_client(ApiSession session, bool verbose, bool unsafe_verbose);
ApiClient new_api_client_from_parts(std::string base_url, std::string token, bool verbose,
                                    bool unsafe_verbose);

// Starts a POST to the base URL followed directly by `path` (for example
// "/api/v3/workersListWorkers") with "Authorization: Bearer <token>". The
// request is not sent and its URL is not checked here; the caller attaches
// the body and hands it to the send step.
HttpRequest post_with_token(const ApiClient& client, std::string_view path);

}  // namespace brv::api
