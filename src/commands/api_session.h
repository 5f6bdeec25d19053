#pragma once

#include <optional>
#include <string>

#include "api/api_client.h"
#include "commands/context.h"
#include "error/result.h"

// What a command needs to talk to the platform, worked out from its context
// in one place instead of in every command.
namespace brv::commands {

// The internal API client of the run: the base URL, workspace and token
// resolved as config::resolve_api_session does (the run's environment and
// project file, the context's credential store; `explicit_workspace_id`
// taken unchanged when given), sending through a client of the context
// without a time limit and tracing with the context's tracer.
Result<brv::api::ApiClient> api_client_for(Context& ctx,
                                      const std::optional<std::string>& explicit_workspace_id = std::nullopt);

// The bearer token of the public API: BRIVEL_API_TOKEN when set, else the
// saved token of the workspace the run resolves (config::resolve_api_token).
Result<std::string> api_token_for(Context& ctx);

// The internal API client from the token alone (api_token_for: no
// workspace needs to resolve when BRIVEL_API_TOKEN is set) and the
// environment's web base URL; sending without a time limit and tracing with
// the context's tracer.
Result<brv::api::ApiClient> token_client_for(Context& ctx);

}  // namespace brv::commands
