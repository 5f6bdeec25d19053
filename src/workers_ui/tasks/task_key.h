#pragma once

// The identity of a running task. The event loop keeps the keys of the
// tasks in flight and holds back a task whose key is among them, so a load
// already on its way is not sent twice. Trigger and PauseResume have no key:
// each confirmation sends its own request.
//
//   kind             fields of the key
//   LoadSyncHealth   worker ID (not the row hint)
//   LoadCapabilities, LoadSyncStatus, LoadSecrets
//                    worker ID
//   LoadRuns         cursor (absent or text), worker ID
//   LoadOauthToken   worker ID, OAuth capability key
//   LoadWorkers      none
//   LoadRunLogs      worker ID, run ID
//
// Two keys are equal when the kind and every field are equal.

#include <cstddef>
#include <optional>
#include <string>

#include "workers_ui/tasks/tui_task.h"

namespace brv::workers_ui::tasks {

struct TuiTaskKey {
  TuiTaskKind kind = TuiTaskKind::LoadWorkers;
  std::optional<std::string> worker_id;
  std::optional<std::string> cursor;          // LoadRuns
  std::optional<std::string> capability_key;  // LoadOauthToken
  std::optional<std::string> run_id;          // LoadRunLogs

  bool operator==(const TuiTaskKey&) const = default;
};

struct TuiTaskKeyHash {
  std::size_t operator()(const TuiTaskKey& key) const;
};

// The key of a task, or none for Trigger and PauseResume. Never fails.
std::optional<TuiTaskKey> tui_task_key(const TuiTask& task);

}  // namespace brv::workers_ui::tasks
