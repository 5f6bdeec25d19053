#pragma once

// The common start of `apps workflows list` and `get`: the app's worker,
// one capabilities request, and the workflow-key completion lists
// refreshed from the answer before anything is printed.

#include <optional>
#include <string>

#include "commands/context_fwd.h"
#include "error/result.h"
#include "records/capabilities/capability.h"

namespace brv::commands::apps::workflows {

struct FetchedCapabilities {
  std::string worker_id;
  records::ListCapabilitiesResponse response;
};

Result<FetchedCapabilities> fetch_app_workflows(Context& ctx, const std::optional<std::string>& worker_id);

}  // namespace brv::commands::apps::workflows
