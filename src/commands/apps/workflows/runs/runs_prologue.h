#pragma once

// The steps every `apps workflows runs` command takes first: the app
// config's environment check, the app's worker ID and the credentials. The
// client is built from them afterwards (`cancel` confirms in between).

#include <optional>
#include <string>

#include "api/api_client.h"
#include "commands/context_fwd.h"
#include "config/session.h"
#include "error/result.h"

namespace brv::commands::apps::workflows::runs {

struct RunsTarget {
  std::string worker_id;
  config::ApiSession session;
};

Result<RunsTarget> resolve_runs_target(Context& ctx, const std::optional<std::string>& worker_id);

// The internal API client of the target's credentials.
api::ApiClient runs_client(const Context& ctx, const RunsTarget& target);

}  // namespace brv::commands::apps::workflows::runs
