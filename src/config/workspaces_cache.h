#pragma once

#include <map>
#include <string>
#include <vector>

#include "config/env.h"
#include "config/environment.h"
#include "error/result.h"
#include "records/record_fwd.h"

namespace brv::config {

// One signed-in workspace.
struct WorkspaceEntry {
  std::string id;
  std::string name;

  bool operator==(const WorkspaceEntry&) const = default;
};
BRV_DECLARE_RECORD(WorkspaceEntry);

// The record of workspaces.json in the configuration directory.
struct WorkspacesCache {
  std::string version = "1";
  // Environment text to (workspace ID to entry).
  std::map<std::string, std::map<std::string, WorkspaceEntry>> environments;

  bool operator==(const WorkspacesCache&) const = default;
};
BRV_DECLARE_RECORD(WorkspacesCache);

Result<std::string> serialize_workspaces_cache(const WorkspacesCache& cache);
Result<WorkspacesCache> parse_workspaces_cache(std::string_view text);

// Reads workspaces.json; a missing file gives the default record.
Result<WorkspacesCache> read_workspaces_json(const Env& env);
Status write_workspaces_json(const Env& env, const WorkspacesCache& cache);
// Adds or renames the entry of `id` under the environment; always writes.
Status cache_workspace(const Env& env, Environment environment, const std::string& id, const std::string& name);
// Removes the environment's entries (returned) and always writes the file.
Result<std::vector<WorkspaceEntry>> forget_cached_workspaces(const Env& env, Environment environment);
// The environment's entries sorted by name, then ID (byte order).
Result<std::vector<WorkspaceEntry>> list_cached_workspaces(const Env& env, Environment environment);

// How a workspace is named in messages: "<name> (<id>)" when `cache` holds an
// entry under `workspace_id` for the environment and its name is not empty,
// else the ID itself.
std::string workspace_label(const WorkspacesCache& cache, Environment environment, std::string_view workspace_id);

}  // namespace brv::config
