#pragma once

// What the sync subcommands, the deploy summary and the terminal UI look up
// about a worker's syncable capabilities, all through one get-sync-status
// request:
//
//   BRV_TRY(std::vector<SyncStatusRow> rows, fetch_sync_status_rows(client, worker_id, key));
//   std::optional<std::string> link = find_sync_database_link(client, base_url, worker_id, key);
//   std::vector<SyncCollection> links = fetch_sync_collections(client, base_url, worker_id);

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/api_client.h"
#include "error/result.h"
#include "records/capabilities/sync_status.h"
#include "records/shared_enums.h"

namespace brv::commands::workers::sync {

// The kind of a syncable capability: `sync` fills a Brivel database (its
// collection), `ai_connector` feeds an AI connector. Wire words "sync" and
// "ai_connector".
using SyncKind = records::CapabilityType;

// The wire word of `kind`.
std::string_view sync_kind_word(SyncKind kind);

// One syncable capability as the status command shows it: the kind, the ID
// of the kind's target (the collection of a `sync`, the AI connector of an
// `ai_connector`; the other ID is dropped) and the status as received.
struct SyncStatusRow {
  SyncKind kind = SyncKind::Sync;
  std::optional<std::string> id;
  records::SyncTaskStatus status;
};

// The row made from one status.
SyncStatusRow to_sync_status_row(const records::SyncTaskStatus& status);

// "<base_url>/ds/<collection_id>": the link to a sync capability's database.
std::string sync_database_link(std::string_view base_url, std::string_view collection_id);

// The worker's syncable capabilities in the platform's order; with `key`,
// only those whose key equals it byte for byte. The request's error is
// returned unchanged.
Result<std::vector<SyncStatusRow>> fetch_sync_status_rows(const api::ApiClient& client, std::string_view worker_id,
                                                          std::optional<std::string_view> key);

// The database link of the first status with `key` whose kind is `sync`,
// when it has a collection. Never fails: any failure of the request gives
// no link.
std::optional<std::string> find_sync_database_link(const api::ApiClient& client, std::string_view base_url,
                                                   std::string_view worker_id, std::string_view key);

// A sync capability and the link to its database.
struct SyncCollection {
  std::string capability_key;
  std::string database_link;

  bool operator==(const SyncCollection&) const = default;
};

// Every status of kind `sync` that has a collection, in the platform's
// order. Never fails: any failure of the request gives an empty list.
std::vector<SyncCollection> fetch_sync_collections(const api::ApiClient& client, std::string_view base_url,
                                                   std::string_view worker_id);

}  // namespace brv::commands::workers::sync
