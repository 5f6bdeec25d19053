/*
 * Turns one get-sync-status response into the shapes its callers need: status rows filtered by
 * key, one capability's database link, or every sync capability with its link. Each lookup sends
 * its own request. Only fetch_sync_status_rows passes the request's error on; the other two turn a
 * failure into no result. Every link is built by sync_database_link, which hands the work to
 * data_source_url.
 */
#include "commands/workers/sync/sync_lookups.h"

#include "api/endpoint_calls.h"
#include "commands/workers/data_source_link.h"

namespace brv::commands::workers::sync {

std::string_view sync_kind_word(SyncKind kind) {
  // Any kind other than AiConnector gives "sync".
  return kind == SyncKind::AiConnector ? "ai_connector" : "sync";
}

SyncStatusRow to_sync_status_row(const records::SyncTaskStatus& status) {
  SyncStatusRow row;
  row.kind = status.capability_type;
  // The ID follows the kind: an ai_connector row takes ai_connector_id and any other kind takes
  // collection_id. Either can be empty when the status lacks it.
  row.id = row.kind == SyncKind::AiConnector ? status.ai_connector_id : status.collection_id;
  row.status = status;
  return row;
}

std::string sync_database_link(std::string_view base_url, std::string_view collection_id) {
  return data_source_url(base_url, collection_id);
}

Result<std::vector<SyncStatusRow>> fetch_sync_status_rows(const api::ApiClient& client, std::string_view worker_id,
                                                          std::optional<std::string_view> key) {
  BRV_TRY(records::GetSyncStatusResponse response, api::get_sync_status(client, worker_id));
  std::vector<SyncStatusRow> rows;
  // Reserves for the unfiltered count; with a key, fewer rows may follow.
  rows.reserve(response.sync_tasks.size());
  for (const records::SyncTaskStatus& task : response.sync_tasks) {
    // An exact comparison; with no key, every task is kept.
    if (key && task.capability_key != *key) continue;
    rows.push_back(to_sync_status_row(task));
  }
  return rows;
}

std::optional<std::string> find_sync_database_link(const api::ApiClient& client, std::string_view base_url,
                                                   std::string_view worker_id, std::string_view key) {
  Result<records::GetSyncStatusResponse> response = api::get_sync_status(client, worker_id);
  if (!response) return std::nullopt;
  for (const records::SyncTaskStatus& task : response->sync_tasks) {
    // Only the first status that matches both the key and the kind decides. If it has no
    // collection, the search ends with no link and later matches are not tried.
    if (task.capability_key != key || task.capability_type != SyncKind::Sync) continue;
    if (!task.collection_id) return std::nullopt;
    return sync_database_link(base_url, *task.collection_id);
  }
  return std::nullopt;
}

std::vector<SyncCollection> fetch_sync_collections(const api::ApiClient& client, std::string_view base_url,
                                                   std::string_view worker_id) {
  std::vector<SyncCollection> out;
  Result<records::GetSyncStatusResponse> response = api::get_sync_status(client, worker_id);
  if (!response) return out;
  for (const records::SyncTaskStatus& task : response->sync_tasks) {
    // Skips ai_connector statuses and sync statuses that have no collection yet.
    if (task.capability_type != SyncKind::Sync || !task.collection_id) continue;
    out.push_back({task.capability_key, sync_database_link(base_url, *task.collection_id)});
  }
  return out;
}

}  // namespace brv::commands::workers::sync
