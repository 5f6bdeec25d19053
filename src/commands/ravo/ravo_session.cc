/*
 * Signs in for a Ravo leaf by resolving the run environment's API session with no workspace given,
 * then builds one API client on it and keeps the workspace ID and environment beside the client.
 */
#include "commands/ravo/ravo_session.h"

#include <optional>
#include <utility>

#include "commands/context.h"
#include "config/session.h"

namespace brv::commands::ravo {

Result<RavoSession> open_ravo_session(Context& ctx) {
  const config::RunContext& run = ctx.run_context();
  BRV_TRY(config::ApiSession api_session, config::resolve_api_session(ctx.env(), ctx.credentials(), run.environment,
                                                                      run.project_file, std::nullopt));
  // The workspace ID is copied here because api_session is moved into the client in the next
  // statement.
  std::string workspace_id = api_session.workspace_id;
  return RavoSession{brv::api::new_api_client(std::move(api_session), ctx.http(), ctx.tracer()),
                     std::move(workspace_id), run.environment};
}

}  // namespace brv::commands::ravo
