#pragma once

// The background tasks of the terminal UI: every internal API call the UI
// makes is one of these values, queued by the state and started by the
// event loop (workers_ui/tasks/task_set.h). The kinds keep their order: a task's
// kind is its index in the variant.
//
//   TuiTask task = LoadRuns{std::nullopt, "wrk_1"};
//   tui_task_label(task);   // "Load runs (wrk_1)"
//   tui_task_method(task);  // "GET"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "records/shared_enums.h"

namespace brv::workers_ui::tasks {

// The kind of a syncable capability ("sync" or "ai_connector").
using records::CapabilityType;

// Reads the worker's sync statuses and reduces them to one health word for
// the worker list. `row_hint` is the worker's row when the task was queued.
struct LoadSyncHealth {
  std::uint64_t row_hint = 0;
  std::string worker_id;
};
// Lists the worker's capabilities (with the webhook base URL).
struct LoadCapabilities {
  std::string worker_id;
};
// Reads the worker's sync statuses.
struct LoadSyncStatus {
  std::string worker_id;
};
// Reads one page of 100 runs; no cursor asks for the first page.
struct LoadRuns {
  std::optional<std::string> cursor;
  std::string worker_id;
};
// Lists the worker's environment variables.
struct LoadSecrets {
  std::string worker_id;
};
// Asks whether an OAuth capability has a token and when it expires.
struct LoadOauthToken {
  std::string worker_id;
  std::string capability_key;
};
// Lists the workspace's workers.
struct LoadWorkers {};
// Reads the logs of one run.
struct LoadRunLogs {
  std::string worker_id;
  std::string run_id;
};
// Forces a run of a sync capability, then re-reads its sync status.
struct Trigger {
  CapabilityType kind = CapabilityType::Sync;
  std::string worker_id;
  std::string capability_key;
};
// Pauses (`pause` true, sent as `disabled`) or resumes a sync capability,
// then re-reads its sync status.
struct PauseResume {
  CapabilityType kind = CapabilityType::Sync;
  bool pause = false;
  std::string worker_id;
  std::string capability_key;
};

using TuiTask = std::variant<LoadSyncHealth, LoadCapabilities, LoadSyncStatus, LoadRuns, LoadSecrets,
                             LoadOauthToken, LoadWorkers, LoadRunLogs, Trigger, PauseResume>;

// The kinds, numbered as the variant's alternatives.
enum class TuiTaskKind : std::uint8_t {
  LoadSyncHealth = 0,
  LoadCapabilities = 1,
  LoadSyncStatus = 2,
  LoadRuns = 3,
  LoadSecrets = 4,
  LoadOauthToken = 5,
  LoadWorkers = 6,
  LoadRunLogs = 7,
  Trigger = 8,
  PauseResume = 9,
};

inline TuiTaskKind tui_task_kind(const TuiTask& task) { return static_cast<TuiTaskKind>(task.index()); }

// The method word shown in the activity log: "GET" for the loads, "POST" for
// Trigger, "PATCH" for PauseResume. (Every request is in fact a POST.)
std::string_view tui_task_method(TuiTaskKind kind);
inline std::string_view tui_task_method(const TuiTask& task) { return tui_task_method(tui_task_kind(task)); }

// The activity label, or none for LoadSyncHealth and LoadOauthToken, which
// leave no activity entry:
//   LoadCapabilities  "Load capabilities (<worker>)"
//   LoadSyncStatus    "Load sync status (<worker>)"
//   LoadRuns          "Load runs (<worker>)", with a cursor "Load more runs (<worker>)"
//   LoadSecrets       "Load secrets (<worker>)"
//   LoadWorkers       "Load workers"
//   LoadRunLogs       "Load run logs (<run>)"
//   Trigger           "Trigger sync \"<key>\""
//   PauseResume       "Pause sync \"<key>\"" or "Resume ai_connector \"<key>\""
std::optional<std::string> tui_task_label(const TuiTask& task);

}  // namespace brv::workers_ui::tasks
