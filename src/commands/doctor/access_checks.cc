/*
 * Two doctor checks that send the token to the live services. The Workers check builds an
 * ApiClient on the web base URL with a default Tracer and lists workers. The public API check
 * first resolves the API version, then asks the environment's public API base URL for the current
 * user. Each check turns its outcome into a single DoctorCheck.
 */
#include "commands/doctor/access_checks.h"

#include <nlohmann/json.hpp>

#include "api/api_client.h"
#include "api/endpoint_calls.h"
#include "public_api/api_version.h"
#include "public_api/current_user.h"

namespace brv::commands::doctor {

namespace {

// An Auth error counts as a refusal, and so does an Api error whose status is present and lies
// from 400 to 499. For example, 403 is refused, while a 500 or an Api error without a status is
// not.
bool workers_access_refused(const CliError& error) {
  if (error.is(CliError::Kind::Auth)) return true;
  return error.is(CliError::Kind::Api) && error.status() && *error.status() >= 400 && *error.status() <= 499;
}

}  // namespace

DoctorCheck workers_access_check(const Context& ctx, std::string_view web_base_url, std::string_view token) {
  const api::ApiClient client{std::string(web_base_url), std::string(token), ctx.http(), api::Tracer()};
  auto listed = api::list_workers(client);
  if (listed) return passed_check(kWorkersAccessCheck, "Workers API authenticated successfully");
  // A refusal gets a plain warning with no hint, unlike the error_check path below, which carries
  // the error's hint.
  if (workers_access_refused(listed.error())) return warning_check(kWorkersAccessCheck, "no Workers access");
  return error_check(kWorkersAccessCheck, listed.error());
}

DoctorCheck public_api_access_check(const Context& ctx, config::Environment environment, std::string_view token) {
  const api::HttpClient client = ctx.http();
  // get_current_user needs the version, so a failed resolution returns before any user request is
  // made.
  auto version = public_api::resolve_api_version(config::env_var_non_empty(ctx.env(), "BRIVEL_API_VERSION"), client,
                                                 ctx.env(), ctx.clock(), ctx.stderr_stream());
  if (!version) return error_check(kPublicApiAccessCheck, version.error());
  const std::string base_url = config::public_api_base_url(ctx.env(), environment);
  auto user = public_api::get_current_user(client, api::Tracer(), base_url, token, *version);
  if (!user) return error_check(kPublicApiAccessCheck, user.error());
  return passed_check(kPublicApiAccessCheck, "Public API authenticated successfully");
}

}  // namespace brv::commands::doctor
