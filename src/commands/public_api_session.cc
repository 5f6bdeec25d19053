/*
 * Implements PublicApiClient, which stamps every request with the base URL, version, token and
 * tracer it was built with, and the factories that build a client from a command's context. The
 * (method, path, body) overload and send_json are layered on send(request), so every request
 * reaches send_public_api_request through the same path.
 */
#include "commands/public_api_session.h"

#include <nlohmann/json.hpp>

#include "commands/api_session.h"
#include "commands/context.h"
#include "config/environment.h"
#include "public_api/api_version.h"
#include "public_api/response.h"

namespace brv::commands {

// Copies the client's settings into each request, leaving the const client unchanged, so one
// client can issue any number of requests.
public_api::PublicApiRequest PublicApiClient::request(std::string method, std::string path) const {
  public_api::PublicApiRequest request;
  request.method = std::move(method);
  request.path = std::move(path);
  request.base_url = base_url;
  request.version = version;
  request.token = token;
  request.trace = trace;
  return request;
}

Result<brv::api::OpenResponse> PublicApiClient::send(public_api::PublicApiRequest request) const {
  return public_api::send_public_api_request(http, std::move(request));
}

Result<brv::api::OpenResponse> PublicApiClient::send(std::string method, std::string path,
                                                     std::optional<nlohmann::json> body) const {
  public_api::PublicApiRequest out = request(std::move(method), std::move(path));
  // request() leaves the body empty; a nullopt body here means the request is sent without one.
  out.body = std::move(body);
  return send(std::move(out));
}

Result<nlohmann::json> PublicApiClient::send_json(std::string method, std::string path,
                                                  std::optional<nlohmann::json> body,
                                                  std::string_view read_context) const {
  // A failed send returns its error before anything is read.
  BRV_TRY(brv::api::OpenResponse response, send(std::move(method), std::move(path), std::move(body)));
  return read_json(std::move(response), read_context);
}

Result<nlohmann::json> PublicApiClient::read_json(brv::api::OpenResponse response,
                                                  std::string_view read_context) const {
  return public_api::read_json_response(std::move(response), read_context, trace);
}

Result<PublicApiClient> public_api_client_for(Context& ctx, const std::optional<std::string>& version) {
  // The token is resolved first; if that fails, no version lookup and no HTTP request happen.
  BRV_TRY(std::string token, api_token_for(ctx));
  return public_api_client_for(ctx, std::move(token), version);
}

Result<PublicApiClient> public_api_client_for(Context& ctx, std::string token,
                                              const std::optional<std::string>& version) {
  brv::api::HttpClient http = ctx.http();
  // Version resolution gets the HTTP client, clock and stderr and may fail; its error is returned
  // before the base URL is looked up.
  BRV_TRY(std::string chosen,
          public_api::resolve_api_version(version, http, ctx.env(), ctx.clock(), ctx.stderr_stream()));
  std::string base_url = config::public_api_base_url(ctx.env(), ctx.run_context().environment);
  // The same HTTP client used for the version lookup becomes the client's, along with the run's
  // tracer.
  return PublicApiClient{std::move(http), std::move(base_url), std::move(chosen), std::move(token), ctx.tracer()};
}

}  // namespace brv::commands
