#pragma once

// What a finished background task hands the event loop. No task fails as a
// whole: a failed request is part of its result, as the error's text form
// (error::TuiErrorText: message, hint, HTTP status of API errors), an absent
// health word, an absent refreshed status or an OauthTokenState.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "error/cli_error.h"
#include "records/capabilities/capability.h"
#include "records/capabilities/sync_status.h"
#include "records/workers/env_var.h"
#include "records/workers/run.h"
#include "error/expected.h"
#include "records/workers/worker.h"
#include "workers_ui/tasks/task_key.h"
#include "workers_ui/tasks/tui_task.h"

namespace brv::workers_ui::tasks {

using error::TuiErrorText;

// The answer of a request, or the text of its failure.
template <class T>
using TaskOutcome = Expected<T, TuiErrorText>;

// The answer of `outcome`, or null when it failed.
template <class T>
const T* success_of(const TaskOutcome<T>& outcome) {
  return outcome ? &*outcome : nullptr;
}
template <class T>
T* success_of(TaskOutcome<T>& outcome) {
  return outcome ? &*outcome : nullptr;
}

// The failure of `outcome`, or null when it succeeded.
template <class T>
const TuiErrorText* failure_of(const TaskOutcome<T>& outcome) {
  return outcome ? nullptr : &outcome.error();
}

// Whether an OAuth capability is connected. The access token itself is never kept.
struct OauthTokenPresent {
  std::optional<std::string> expires_at;
  bool operator==(const OauthTokenPresent&) const = default;
};
// The token read failed with an API error of HTTP status 404.
struct OauthTokenNotConnected {
  bool operator==(const OauthTokenNotConnected&) const = default;
};
// Any other failure: the error's message alone (no hint, no status).
struct OauthTokenFailed {
  std::string message;
  bool operator==(const OauthTokenFailed&) const = default;
};
using OauthTokenState = std::variant<OauthTokenPresent, OauthTokenNotConnected, OauthTokenFailed>;

struct SyncHealthLoaded {
  std::string worker_id;
  std::optional<std::string> health;  // "error", "warning", "healthy", another word, or none
  std::uint64_t row_hint = 0;
};
struct CapabilitiesLoaded {
  std::string worker_id;
  TaskOutcome<records::ListCapabilitiesResponse> outcome;
};
struct SyncStatusLoaded {
  std::string worker_id;
  TaskOutcome<records::GetSyncStatusResponse> outcome;
};
struct RunsLoaded {
  std::string worker_id;
  TaskOutcome<records::ListRunsResponse> outcome;
  bool append = false;  // the task asked for a next page (it had a cursor)
};
struct SecretsLoaded {
  std::string worker_id;
  TaskOutcome<records::ListSecretsResponse> outcome;
};
struct OauthTokenLoaded {
  OauthTokenState state;
  std::string worker_id;
  std::string capability_key;
};
struct WorkersLoaded {
  TaskOutcome<records::ListWorkersResponse> outcome;
};
struct RunLogsLoaded {
  std::string run_id;
  TaskOutcome<records::GetRunLogsResponse> outcome;
};
// The capability's status as re-read after the trigger (none when the read
// failed or no status matched).
struct Triggered {
  TaskOutcome<std::optional<records::SyncTaskStatus>> outcome;
  std::string worker_id;
};
struct PausedOrResumed {
  TaskOutcome<std::optional<records::SyncTaskStatus>> outcome;
  std::string worker_id;
  CapabilityType kind = CapabilityType::Sync;
  bool pause = false;
};

// One alternative per task kind, in the kinds' order.
using TuiTaskResult = std::variant<SyncHealthLoaded, CapabilitiesLoaded, SyncStatusLoaded, RunsLoaded,
                                   SecretsLoaded, OauthTokenLoaded, WorkersLoaded, RunLogsLoaded, Triggered,
                                   PausedOrResumed>;

// What one finished task yields.
struct TuiTaskCompletion {
  std::optional<TuiTaskKey> key;
  TuiTaskResult result;
  std::optional<std::string> label;
  // From the task's first poll to its completion; never negative.
  std::chrono::nanoseconds elapsed{0};
  std::string_view method;  // "GET", "POST" or "PATCH"
};

// The failure of a failed result, or null for a success and always for
// SyncHealthLoaded and OauthTokenLoaded.
const TuiErrorText* tui_task_error(const TuiTaskResult& result);

// A copy of the failure's message (what the activity log shows), or none.
std::optional<std::string> tui_task_error_text(const TuiTaskResult& result);

// The HTTP status an activity entry shows: 200 for a success, the status of
// the failure's error, or 0 when it carries none.
std::uint16_t tui_task_status(const TuiTaskResult& result);

}  // namespace brv::workers_ui::tasks
