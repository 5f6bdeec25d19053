/*
 * Names a workspace in the doctor's details: the cached label when a workspace cache exists, else
 * the bare ID, either way passed through terminal sanitizing.
 */
#include "commands/doctor/workspace_label.h"

#include "output/server_text.h"

namespace brv::commands::doctor {

std::string doctor_workspace_label(const std::optional<config::WorkspacesCache>& cache,
                                   config::Environment environment, std::string_view workspace_id) {
  if (!cache) return output::sanitize_server_text(workspace_id);
  return output::sanitize_server_text(config::workspace_label(*cache, environment, workspace_id));
}

}  // namespace brv::commands::doctor
