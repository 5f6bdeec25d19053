/*
 * Keeps workspaces.json in the configuration directory, a map from environment text to workspace
 * ID to entry. Reads and writes go through the state-file helpers. cache_workspace and
 * forget_cached_workspaces hold the directory lock across their read, change and write, so
 * concurrent runs do not lose each other's edits. list_cached_workspaces reads without the lock,
 * and workspace_label works on a cache the caller has already read.
 */
#include "config/workspaces_cache.h"

#include <algorithm>

#include "config/dirs.h"
#include "config/record_text.h"
#include "config/state_file.h"
#include "config/state_lock.h"
#include "records/field_table.h"

namespace brv::config {

BRV_DEFINE_RECORD(WorkspaceEntry,
                  field<&Self::id>("id"),
                  field<&Self::name>("name"));

BRV_DEFINE_RECORD(WorkspacesCache,
                  field<&Self::version>("version"),
                  field<&Self::environments>("environments"));

namespace {
constexpr const char* kWorkspacesFileName = "workspaces.json";
}  // namespace

Result<std::string> serialize_workspaces_cache(const WorkspacesCache& cache) {
  return record_to_text(cache, "Failed to serialize workspaces cache");
}

Result<WorkspacesCache> parse_workspaces_cache(std::string_view text) {
  return record_from_text<WorkspacesCache>(text, "Failed to parse workspaces.json");
}

Result<WorkspacesCache> read_workspaces_json(const Env& env) {
  BRV_TRY(auto dir, config_dir(env));
  BRV_TRY(auto text, read_state_file(dir / kWorkspacesFileName, "Failed to read workspaces.json"));
  if (!text) return WorkspacesCache{};
  return parse_workspaces_cache(*text);
}

Status write_workspaces_json(const Env& env, const WorkspacesCache& cache) {
  BRV_TRY(auto dir, ensure_config_dir(env));
  BRV_TRY(auto bytes, serialize_workspaces_cache(cache));
  return write_state_file(dir / kWorkspacesFileName, bytes, "Failed to write workspaces.json");
}

Status cache_workspace(const Env& env, Environment environment, const std::string& id, const std::string& name) {
  // The lock is taken before the read and lives until the function returns, so no other run can
  // write between this read and this write.
  BRV_TRY(platform::FileLock lock, lock_config_dir(env));
  BRV_TRY(auto cache, read_workspaces_json(env));
  // operator[] creates the environment's map on first use, and an existing entry under id is
  // replaced whole, so a new name overwrites the old one.
  cache.environments[std::string(environment_text(environment))][id] = WorkspaceEntry{id, name};
  return write_workspaces_json(env, cache);
}

Result<std::vector<WorkspaceEntry>> forget_cached_workspaces(const Env& env, Environment environment) {
  BRV_TRY(platform::FileLock lock, lock_config_dir(env));
  BRV_TRY(auto cache, read_workspaces_json(env));
  std::vector<WorkspaceEntry> removed;
  auto it = cache.environments.find(std::string(environment_text(environment)));
  if (it != cache.environments.end()) {
    // The entries come out in the map's ID order and are moved out just before the whole
    // environment is erased.
    for (auto& [id, entry] : it->second) removed.push_back(std::move(entry));
    cache.environments.erase(it);
  }
  // The write happens even when nothing was removed, so a missing file gets created holding the
  // default record.
  BRV_TRY_STATUS(write_workspaces_json(env, cache));
  return removed;
}

Result<std::vector<WorkspaceEntry>> list_cached_workspaces(const Env& env, Environment environment) {
  BRV_TRY(auto cache, read_workspaces_json(env));
  std::vector<WorkspaceEntry> entries;
  auto it = cache.environments.find(std::string(environment_text(environment)));
  if (it != cache.environments.end()) {
    for (const auto& [id, entry] : it->second) entries.push_back(entry);
  }
  // std::string compares as unsigned bytes, which is UTF-8 code point order.
  std::sort(entries.begin(), entries.end(), [](const WorkspaceEntry& a, const WorkspaceEntry& b) {
    // Equal names fall back to the ID: two entries named "a" with IDs "2" and "1" list "1" first.
    if (a.name != b.name) return a.name < b.name;
    return a.id < b.id;
  });
  return entries;
}

std::string workspace_label(const WorkspacesCache& cache, Environment environment, std::string_view workspace_id) {
  auto environment_entries = cache.environments.find(std::string(environment_text(environment)));
  if (environment_entries != cache.environments.end()) {
    auto entry = environment_entries->second.find(std::string(workspace_id));
    // An entry with an empty name falls through to the bare ID, giving "w1" rather than " (w1)".
    if (entry != environment_entries->second.end() && !entry->second.name.empty()) {
      return entry->second.name + " (" + entry->second.id + ")";
    }
  }
  return std::string(workspace_id);
}

}  // namespace brv::config
