#pragma once

#include <optional>
#include <string>

#include "api/http_client.h"
#include "api/trace.h"
#include "commands/context.h"
#include "error/result.h"
#include "public_api/request.h"

namespace brv::commands::shared {

// Where and as whom a public API request goes.
struct PublicApiTarget {
  std::string base_url;
  std::string version;  // the "Brivel-Version" value
  std::string token;
  brv::api::Tracer trace;
};

// The token (BRIVEL_API_TOKEN, else the run's saved one), then the version
// (`version` when given, else the OpenAPI description's latest), then the
// environment's public API base URL.
Result<PublicApiTarget> resolve_public_api_target(Context& ctx, const std::optional<std::string>& version,
                                                  const brv::api::HttpClient& client);
// The same with the token already at hand: the version, then the base URL.
Result<PublicApiTarget> resolve_public_api_target(Context& ctx, std::string token,
                                                  const std::optional<std::string>& version,
                                                  const brv::api::HttpClient& client);

// A request of `method` to `path` for `target`: no query, no extra header,
// no body yet.
public_api::PublicApiRequest public_api_request(const PublicApiTarget& target, std::string method, std::string path);

}  // namespace brv::commands::shared
