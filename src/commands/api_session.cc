/*
 * Derives what commands need to reach the platform from the context: the public API token, an
 * internal client from a fully resolved session, or a client built from that token and the
 * environment's web base URL. Both clients share the context's HTTP client and tracer.
 */
#include "commands/api_session.h"

#include "config/environment.h"
#include "config/session.h"

namespace brv::commands {

Result<brv::api::ApiClient> api_client_for(Context& ctx, const std::optional<std::string>& explicit_workspace_id) {
  const config::RunContext& run = ctx.run_context();
  BRV_TRY(config::ApiSession session, config::resolve_api_session(ctx.env(), ctx.credentials(), run.environment,
                                                                  run.project_file, explicit_workspace_id));
  return brv::api::new_api_client(std::move(session), ctx.http(), ctx.tracer());
}

Result<std::string> api_token_for(Context& ctx) {
  const config::RunContext& run = ctx.run_context();
  return config::resolve_api_token(ctx.env(), ctx.credentials(), run.environment, run.project_file);
}

Result<brv::api::ApiClient> token_client_for(Context& ctx) {
  BRV_TRY(std::string token, api_token_for(ctx));
  std::string base_url = config::web_base_url(ctx.env(), ctx.run_context().environment);
  // No workspace is resolved on this path, so the session's third field is left empty.
  return brv::api::new_api_client(config::ApiSession{std::move(token), std::move(base_url), std::string()},
                                  ctx.http(), ctx.tracer());
}

}  // namespace brv::commands
