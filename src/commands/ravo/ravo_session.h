#pragma once

#include <string>

#include "api/api_client.h"
#include "commands/context_fwd.h"
#include "config/environment.h"
#include "error/result.h"

// The sign-in every `brv ravo` leaf makes after the checks of its own input.
namespace brv::commands::ravo {

struct RavoSession {
  brv::api::ApiClient client;       // the one internal API client of the run
  std::string workspace_id;         // keys the completion caches only
  config::Environment environment;  // keys the related-collection cache only
};

// The base URL, token and workspace of the run's environment (no workspace
// given), then one internal API client on them.
Result<RavoSession> open_ravo_session(Context& ctx);

// The sign-in, then `calls` on its client: the run of a leaf that needs
// nothing else of the session.
template <typename Args>
Status run_on_ravo_client(Context& ctx, const Args& args,
                          Status (*calls)(Context&, const brv::api::ApiClient&, const Args&)) {
  BRV_TRY(RavoSession session, open_ravo_session(ctx));
  return calls(ctx, session.client, args);
}

}  // namespace brv::commands::ravo
