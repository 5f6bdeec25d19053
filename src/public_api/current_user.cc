#include "public_api/current_user.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "api/trace.h"
#include "public_api/api_path.h"
#include "public_api/request.h"
#include "public_api/request_url.h"
#include "public_api/response.h"

namespace brv::public_api {

Result<nlohmann::json> get_current_user(const api::HttpClient& client, std::string_view base_url,
                                        std::string_view token, std::string_view version, bool verbose,
                                        bool unsafe_verbose) {
  BRV_TRY(std::string url, parse_absolute_url(join_url(base_url, kCurrentUserPath)));
  api::HttpRequest request;
  request.method = "GET";
  request.url = std::move(url);
  request.header("Authorization", fmt::format("Bearer {}", token));
  request.header(std::string(kVersionHeader), std::string(version));

  if (auto problem = api::check_request(request)) {
    return CliError::network("Failed to build /v1/users/me request", problem->source());
  }
  if (verbose) api::trace_request(request.method, request.url, request.headers, unsafe_verbose);
  auto response = client.open(std::move(request));
  if (!response) {
    const char* message = response.error().kind == api::HttpErrorKind::Build ? "Failed to build /v1/users/me request"
                                                                                : "Failed to fetch /v1/users/me";
    return CliError::network(message, response.error().source());
  }
  if (verbose) api::trace_response(response->status(), response->headers(), unsafe_verbose);
  BRV_TRY(api::OpenResponse ok, map_public_api_error(std::move(response).value(), "Failed to fetch /v1/users/me",
                                                     verbose, unsafe_verbose));
  return read_json_response(std::move(ok), "Failed to parse the /v1/users/me response", verbose, unsafe_verbose);
}

}  // namespace brv::public_api
