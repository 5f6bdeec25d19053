/*
 * Fetches the account behind a token from the public API's current-user endpoint and returns the
 * parsed JSON.
 */
#include "public_api/current_user.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "api/exchange.h"
#include "public_api/api_path.h"
#include "public_api/request.h"
#include "public_api/request_url.h"
#include "public_api/response.h"

namespace brv::public_api {

Result<nlohmann::json> get_current_user(const api::HttpClient& client, const api::Tracer& trace,
                                        std::string_view base_url, std::string_view token,
                                        std::string_view version) {
  // The joined URL is checked as absolute first, so a malformed base URL fails before any request
  // is built.
  BRV_TRY(std::string url, parse_absolute_url(join_url(base_url, kCurrentUserPath)));
  api::HttpRequest request;
  request.method = "GET";
  request.url = std::move(url);
  request.header("Authorization", fmt::format("Bearer {}", token));
  request.header(std::string(kVersionHeader), std::string(version));

  auto response = api::exchange(client, std::move(request), trace);
  // A transport failure is split into a build failure and a fetch failure, both reported as
  // network errors.
  if (!response) {
    const char* message = api::failed_to_build(response.error()) ? "Failed to build /v1/users/me request"
                                                                 : "Failed to fetch /v1/users/me";
    return CliError::network(message, response.error().source());
  }
  // Error statuses are mapped first; only an accepted response is read and parsed as JSON.
  BRV_TRY(api::OpenResponse ok,
          map_public_api_error(std::move(response).value(), "Failed to fetch /v1/users/me", trace));
  return read_json_response(std::move(ok), "Failed to parse the /v1/users/me response", trace);
}

}  // namespace brv::public_api
