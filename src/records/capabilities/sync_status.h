#pragma once

// The sync status of a worker's syncable capabilities (kinds `sync` and
// `ai_connector`), and the kind-tagged form in which the sync status command
// shows and prints a task.
//
//   auto r = records::read_bytes<GetSyncStatusResponse>(body);
//   Result<std::string> text = records::to_pretty(by_kind(task));
//
// Times are milliseconds since the Unix epoch and durations milliseconds,
// both held as doubles; counts are unsigned 64-bit integers.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/record_fwd.h"
#include "records/shared_enums.h"

namespace brv::records {

// One health check of a task. `status` is held as sent.
struct SyncTaskStatusCheck {
  std::string slug;
  std::string status;
  std::string description;
  std::optional<std::string> error;
};
BRV_DECLARE_RECORD(SyncTaskStatusCheck);

// Run statistics of a task; also part of the sync state records.
struct SyncTaskStats {
  std::optional<double> last_execution_started_at;
  std::optional<double> last_succeeded_at;
  std::optional<double> last_completed_at;
  std::optional<double> last_failed_at;
  std::optional<double> failing_since;
  std::uint64_t consecutive_failure_count = 0;
  std::optional<std::string> last_failure_error_message;
  std::optional<std::string> last_system_error_message;
  std::vector<double> recent_run_durations_ms;
  std::optional<double> cycle_started_at;
  std::uint64_t total_upserts_processed = 0;
  std::uint64_t total_deletes_processed = 0;
  std::uint64_t cycle_upserts_processed = 0;
  std::uint64_t cycle_deletes_processed = 0;
  std::uint64_t consecutive_empty_response_count = 0;
  std::uint64_t consecutive_has_more_count = 0;
};
BRV_DECLARE_RECORD(SyncTaskStats);

// The status of one sync task. `status` is the health word, held as sent.
// Both IDs are held as sent; the one of the task's kind carries its binding.
struct SyncTaskStatus {
  std::string capability_key;
  CapabilityType capability_type = CapabilityType::Sync;  // `sync` when not given
  std::string status;
  bool executing = false;
  std::vector<SyncTaskStatusCheck> checks;
  std::optional<double> last_healthy_at;
  std::optional<double> erroring_since;
  std::optional<std::string> collection_id;    // kind `sync`
  std::optional<std::string> ai_connector_id;  // kind `ai_connector`
  bool disabled = false;
  nlohmann::json schedule;  // may be null; members "type" and "intervalMs" are read by the display
  SyncTaskStats stats;
  std::optional<double> next_run_at;
};
BRV_DECLARE_RECORD(SyncTaskStatus);

struct GetSyncStatusResponse {
  std::vector<SyncTaskStatus> sync_tasks;
};
BRV_DECLARE_RECORD(GetSyncStatusResponse);

// ---- Kind-tagged form -----------------------------------------------------
//
// "_tag" ("sync" or "ai_connector") first, then the task's members without
// "capabilityType", and last the ID of the task's kind; the other kind's ID
// is dropped.

// The members both kinds write, in their written order.
struct SyncTaskCommon {
  std::string capability_key;
  std::string status;
  bool executing = false;
  std::vector<SyncTaskStatusCheck> checks;
  std::optional<double> last_healthy_at;
  std::optional<double> erroring_since;
  bool disabled = false;
  nlohmann::json schedule;
  SyncTaskStats stats;
  std::optional<double> next_run_at;
};
BRV_DECLARE_RECORD(SyncTaskCommon);

struct SyncTaskStatusOfSync {
  SyncTaskCommon common;
  std::optional<std::string> collection_id;
};
BRV_DECLARE_RECORD(SyncTaskStatusOfSync);

struct SyncTaskStatusOfAiConnector {
  SyncTaskCommon common;
  std::optional<std::string> ai_connector_id;
};
BRV_DECLARE_RECORD(SyncTaskStatusOfAiConnector);

using SyncTaskStatusByKind = std::variant<SyncTaskStatusOfSync, SyncTaskStatusOfAiConnector>;
BRV_DECLARE_TAGGED(SyncTaskStatusByKind);

// The kind-tagged form of `task`, by its `capabilityType`.
SyncTaskStatusByKind by_kind(const SyncTaskStatus& task);

}  // namespace brv::records
