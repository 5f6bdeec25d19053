/*
 * Field tables for sync status, and the conversion of a task to its kind-tagged form. A read
 * GetSyncStatusResponse holds flat SyncTaskStatus records that carry both kinds' IDs. by_kind
 * copies the shared members into a SyncTaskCommon and picks the Sync or AiConnector alternative by
 * capability_type, keeping only that kind's ID. The tagged tables write `_tag` first, then the
 * embedded common members, then that one ID.
 */
#include "records/capabilities/sync_status.h"

#include "records/field_table.h"

namespace brv::records {

BRV_DEFINE_RECORD(SyncTaskStatusCheck,
    field<&Self::slug>("slug"),
    field<&Self::status>("status"),
    field<&Self::description>("description"),
    field<&Self::error>("error"));

// SyncStateGetTask uses this same table, so a renamed key here changes how both answers are read.
BRV_DEFINE_RECORD(SyncTaskStats,
    field<&Self::last_execution_started_at>("lastExecutionStartedAt"),
    field<&Self::last_succeeded_at>("lastSucceededAt"),
    field<&Self::last_completed_at>("lastCompletedAt"),
    field<&Self::last_failed_at>("lastFailedAt"),
    field<&Self::failing_since>("failingSince"),
    field<&Self::consecutive_failure_count>("consecutiveFailureCount"),
    field<&Self::last_failure_error_message>("lastFailureErrorMessage"),
    field<&Self::last_system_error_message>("lastSystemErrorMessage"),
    field<&Self::recent_run_durations_ms>("recentRunDurationsMs"),
    field<&Self::cycle_started_at>("cycleStartedAt"),
    field<&Self::total_upserts_processed>("totalUpsertsProcessed"),
    field<&Self::total_deletes_processed>("totalDeletesProcessed"),
    field<&Self::cycle_upserts_processed>("cycleUpsertsProcessed"),
    field<&Self::cycle_deletes_processed>("cycleDeletesProcessed"),
    field<&Self::consecutive_empty_response_count>("consecutiveEmptyResponseCount"),
    field<&Self::consecutive_has_more_count>("consecutiveHasMoreCount"));

// `capabilityType` keeps its default when the key is missing; null is an
// error, as for any enumeration.
BRV_DEFINE_RECORD(SyncTaskStatus,
    field<&Self::capability_key>("capabilityKey"),
    field<&Self::capability_type>("capabilityType", Read::Default),
    field<&Self::status>("status"),
    field<&Self::executing>("executing"),
    field<&Self::checks>("checks"),
    field<&Self::last_healthy_at>("lastHealthyAt"),
    field<&Self::erroring_since>("erroringSince"),
    field<&Self::collection_id>("collectionId"),
    field<&Self::ai_connector_id>("aiConnectorId"),
    field<&Self::disabled>("disabled"),
    field<&Self::schedule>("schedule"),
    field<&Self::stats>("stats"),
    field<&Self::next_run_at>("nextRunAt"));

BRV_DEFINE_RECORD(GetSyncStatusResponse, field<&Self::sync_tasks>("syncTasks"));

// The order here is the written order of every member after `_tag` in both tagged kinds, because
// each kind embeds this record ahead of its own ID.
BRV_DEFINE_RECORD(SyncTaskCommon,
    field<&Self::capability_key>("capabilityKey"),
    field<&Self::status>("status"),
    field<&Self::executing>("executing"),
    field<&Self::checks>("checks"),
    field<&Self::last_healthy_at>("lastHealthyAt"),
    field<&Self::erroring_since>("erroringSince"),
    field<&Self::disabled>("disabled"),
    field<&Self::schedule>("schedule"),
    field<&Self::stats>("stats"),
    field<&Self::next_run_at>("nextRunAt"));

// tag() puts `_tag` with the value "sync" first; embed expands the common members into this level
// instead of nesting them under a key.
BRV_DEFINE_RECORD(SyncTaskStatusOfSync,
    tag("_tag", "sync"),
    embed<&Self::common>(),
    field<&Self::collection_id>("collectionId"));

BRV_DEFINE_RECORD(SyncTaskStatusOfAiConnector,
    tag("_tag", "ai_connector"),
    embed<&Self::common>(),
    field<&Self::ai_connector_id>("aiConnectorId"));

// Chooses the alternative by the `_tag` value: "sync" selects the first table and "ai_connector"
// the second.
BRV_DEFINE_TAGGED(SyncTaskStatusByKind, "SyncTaskStatusByKind", "_tag",
    {"sync", "Sync", &detail::record_of<SyncTaskStatusOfSync>},
    {"ai_connector", "AiConnector", &detail::record_of<SyncTaskStatusOfAiConnector>});

namespace {

// Aggregate initialization is positional, so these values must follow SyncTaskCommon's declaration
// order; a member added to or reordered in either struct has to be matched here.
SyncTaskCommon common_members(const SyncTaskStatus& task) {
  return {task.capability_key, task.status,   task.executing, task.checks,      task.last_healthy_at,
          task.erroring_since, task.disabled, task.schedule,  task.stats,       task.next_run_at};
}

}  // namespace

// The other kind's ID is dropped: an AiConnector task holding collection_id "c1" and
// ai_connector_id "a1" yields SyncTaskStatusOfAiConnector with only "a1".
SyncTaskStatusByKind by_kind(const SyncTaskStatus& task) {
  switch (task.capability_type) {
    case CapabilityType::AiConnector: return SyncTaskStatusOfAiConnector{common_members(task), task.ai_connector_id};
    // break instead of return, so the sync form is built once below; any value the switch does not
    // list also ends there.
    case CapabilityType::Sync: break;
  }
  return SyncTaskStatusOfSync{common_members(task), task.collection_id};
}

}  // namespace brv::records
