/*
 * Reduces a worker's sync statuses to one health word, and picks one capability's status. Both
 * walk the response's sync_tasks in order. The health reduction looks only at entries not marked
 * disabled.
 */
#include "workers_ui/tasks/sync_health.h"

#include <algorithm>

namespace brv::workers_ui::tasks {

std::vector<const records::SyncTaskStatus*> enabled_sync_statuses(const records::GetSyncStatusResponse& response) {
  std::vector<const records::SyncTaskStatus*> enabled;
  for (const records::SyncTaskStatus& task : response.sync_tasks) {
    // The pointers point into `response`, so the vector must not outlive it.
    if (!task.disabled) enabled.push_back(&task);
  }
  return enabled;
}

std::optional<std::string> summarise_sync_health(const records::GetSyncStatusResponse& response) {
  const auto enabled = enabled_sync_statuses(response);
  if (enabled.empty()) return std::nullopt;
  // The words are compared exactly, so "Error" or "errors" match none of the checks and fall
  // through to the last step.
  const auto any = [&](std::string_view word) {
    return std::any_of(enabled.begin(), enabled.end(), [&](const auto* task) { return task->status == word; });
  };
  if (any("error")) return std::string("error");
  if (any("warning")) return std::string("warning");
  if (std::all_of(enabled.begin(), enabled.end(), [](const auto* task) { return task->status == "healthy"; })) {
    return std::string("healthy");
  }
  // Example: enabled statuses "idle" and "healthy" pass no check above, so the result is "idle",
  // the word of the first.
  return enabled.front()->status;
}

std::optional<records::SyncTaskStatus> refreshed_sync_status(records::GetSyncStatusResponse response,
                                                             std::string_view capability_key,
                                                             records::CapabilityType kind) {
  // `response` is taken by value so the matching entry can be moved out. Disabled entries can
  // match too.
  for (records::SyncTaskStatus& task : response.sync_tasks) {
    if (task.capability_key == capability_key && task.capability_type == kind) return std::move(task);
  }
  return std::nullopt;
}

}  // namespace brv::workers_ui::tasks
