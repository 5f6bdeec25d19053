#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/environment.h"
#include "config/workspaces_cache.h"

namespace brv::commands::doctor {

// How the doctor names a workspace in its details: "<name> (<id>)" from the
// workspace cache read by the Config check, else the ID (also when that read
// failed). Made safe for the terminal: the name comes from the server.
std::string doctor_workspace_label(const std::optional<config::WorkspacesCache>& cache,
                                   config::Environment environment, std::string_view workspace_id);

}  // namespace brv::commands::doctor
