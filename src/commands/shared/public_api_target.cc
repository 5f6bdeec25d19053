/*
 * Gathers what a public API call needs (token, version header value, base URL and tracer) into a
 * PublicApiTarget, then copies those onto each request built from it. The first overload fetches
 * the token with api_token_for and defers to the second. A failing token or version lookup returns
 * its error before any later field is resolved.
 */
#include "commands/shared/public_api_target.h"

#include "commands/api_session.h"
#include "config/environment.h"
#include "public_api/api_version.h"

namespace brv::commands::shared {

Result<PublicApiTarget> resolve_public_api_target(Context& ctx, const std::optional<std::string>& version,
                                                  const brv::api::HttpClient& client) {
  BRV_TRY(std::string token, api_token_for(ctx));
  return resolve_public_api_target(ctx, std::move(token), version, client);
}

Result<PublicApiTarget> resolve_public_api_target(Context& ctx, std::string token,
                                                  const std::optional<std::string>& version,
                                                  const brv::api::HttpClient& client) {
  PublicApiTarget target;
  target.token = std::move(token);
  // The version lookup receives the client, environment, clock and stderr stream; if it fails, the
  // function returns before the base URL is read.
  BRV_TRY(target.version,
          public_api::resolve_api_version(version, client, ctx.env(), ctx.clock(), ctx.stderr_stream()));
  target.base_url = config::public_api_base_url(ctx.env(), ctx.run_context().environment);
  target.trace = ctx.tracer();
  return target;
}

public_api::PublicApiRequest public_api_request(const PublicApiTarget& target, std::string method, std::string path) {
  public_api::PublicApiRequest request;
  request.method = std::move(method);
  request.path = std::move(path);
  // Every field is copied from the target, so one target can serve any number of requests.
  request.base_url = target.base_url;
  request.version = target.version;
  request.token = target.token;
  request.trace = target.trace;
  return request;
}

}  // namespace brv::commands::shared
