#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "api/exchange.h"
#include "api/http_client.h"
#include "api/trace.h"
#include "commands/context_fwd.h"
#include "error/result.h"
#include "public_api/request.h"

// What a command needs to talk to the public REST API, worked out from its
// context in one place (the internal API's counterpart is api_client_for in
// commands/api_session.h).
namespace brv::commands {

// The client and where and as whom its requests go.
struct PublicApiClient {
  brv::api::HttpClient http;  // without an overall time limit
  std::string base_url;
  std::string version;  // the "Brivel-Version" value
  std::string token;
  brv::api::Tracer trace;  // the run's

  // A request of `method` to `path`: no query, no extra header, no body yet.
  public_api::PublicApiRequest request(std::string method, std::string path) const;
  // Sends `request` through `http`; a status outside 200 to 299 is the
  // public API's error. The body is left unread.
  Result<brv::api::OpenResponse> send(public_api::PublicApiRequest request) const;
  // `method` `path` with the JSON body when given, sent as above.
  Result<brv::api::OpenResponse> send(std::string method, std::string path,
                                      std::optional<nlohmann::json> body = std::nullopt) const;
  // The same, then the whole body read as one JSON value, `read_context`
  // being the message when it cannot be read or is not JSON.
  Result<nlohmann::json> send_json(std::string method, std::string path, std::optional<nlohmann::json> body,
                                   std::string_view read_context) const;
  // A response's whole body read as JSON, traced with `trace`.
  Result<nlohmann::json> read_json(brv::api::OpenResponse response, std::string_view read_context) const;
};

// A client of the context (no time limit), then the token (BRIVEL_API_TOKEN,
// else the run's saved one), then the version (`version` when given, else
// the OpenAPI description's latest), then the environment's public API base
// URL; the first failure is returned unchanged.
Result<PublicApiClient> public_api_client_for(Context& ctx, const std::optional<std::string>& version);
// The same with the token already at hand: the version, then the base URL.
Result<PublicApiClient> public_api_client_for(Context& ctx, std::string token,
                                              const std::optional<std::string>& version);

}  // namespace brv::commands
