#pragma once

// The completion caches: small files under the cache directory that commands
// fill as a side effect whenever the service has just handed them IDs or
// keys, and that shell completion reads so it never sends a request.
//
//   ravo/tables-<workspace>.json                       TableSummary records, as listed
//   ravo/related-collections-<env>-<workspace>.json    collection IDs, sorted, each once
//   workers/webhook-keys-<env>-<worker>.json           webhook keys, sorted, each once
//   apps/<kind>-<env>-<worker>.json                    see CompletionIdKind
//
// Each file is one compact JSON array, written whole through a temporary
// file renamed into place, so a reader never meets half a file. Every
// writer holds the lock of the file's folder while it reads, merges and
// writes, so commands running at once keep each other's entries. Texts
// holding control characters are never written. Writers are
// best effort: nothing here reports a failure, and a command's own result
// never depends on a cache. Readers give an empty list for a missing,
// unreadable or malformed file. An ID that could not be one part of a file
// name (empty, ".", "..", or holding '/', '\\' or a control character) is
// neither cached nor read.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/env.h"
#include "config/environment.h"

namespace brv::records {
struct Capability;
struct SchemaColumn;
struct TableSummary;
struct WorkflowCapabilitySummary;
struct WorkflowRun;
struct WorkflowRunAttempt;
}  // namespace brv::records

namespace brv::completions {

// The per-worker lists of an app, named by their file-name prefixes.
enum class CompletionIdKind {
  WorkflowKeys,           // "workflow-keys": every workflow key, sorted
  ManualWorkflowKeys,     // "manual-workflow-keys": keys of manually runnable workflows, sorted
  WorkflowRunIds,         // "workflow-run-ids": most recently recorded first
  WorkflowAttemptRunIds,  // "workflow-attempt-run-ids": most recently recorded first
};
std::string_view completion_id_kind_text(CompletionIdKind kind);

// The most entries the two run-ID lists keep.
inline constexpr std::size_t kMaxCachedRunIds = 200;

// ---- Paths (none without a cache directory or for an unsafe ID)
std::optional<std::filesystem::path> ravo_tables_cache_path(const config::Env& env, std::string_view workspace_id);
std::optional<std::filesystem::path> ravo_related_collections_cache_path(const config::Env& env,
                                                                         config::Environment environment,
                                                                         std::string_view workspace_id);
std::optional<std::filesystem::path> webhook_keys_cache_path(const config::Env& env, config::Environment environment,
                                                             std::string_view worker_id);
std::optional<std::filesystem::path> completion_ids_cache_path(const config::Env& env, CompletionIdKind kind,
                                                               config::Environment environment,
                                                               std::string_view worker_id);

// ---- Readers (never fail; empty on any failure)
std::vector<records::TableSummary> read_ravo_tables(const config::Env& env, std::string_view workspace_id);
std::vector<std::string> read_ravo_related_collections(const config::Env& env, config::Environment environment,
                                                       std::string_view workspace_id);
std::vector<std::string> read_webhook_keys(const config::Env& env, config::Environment environment,
                                           std::string_view worker_id);
std::vector<std::string> read_completion_ids(const config::Env& env, CompletionIdKind kind,
                                             config::Environment environment, std::string_view worker_id);

// ---- Replacing writers
// The tables as listed (their order, duplicates kept), also when none.
void cache_ravo_tables(const config::Env& env, std::string_view workspace_id,
                       const std::vector<records::TableSummary>& tables);
// The keys of the capabilities whose kind is exactly "webhook".
void cache_webhook_keys_from_capabilities(const config::Env& env, config::Environment environment,
                                          std::string_view worker_id,
                                          const std::vector<records::Capability>& capabilities);

// One workflow of an app: its capability key and its summary, borrowed.
struct WorkflowEntry {
  const std::string* key = nullptr;
  const records::WorkflowCapabilitySummary* summary = nullptr;
};
// Replaces "workflow-keys" with every key and "manual-workflow-keys" with
// the keys of workflows that have a manual-input schema.
void cache_workflow_keys(const config::Env& env, config::Environment environment, std::string_view worker_id,
                         const std::vector<WorkflowEntry>& workflows);

// ---- Sorted merging writers
// Adds the related collection ID of every column that names one.
void cache_ravo_related_collections(const config::Env& env, config::Environment environment,
                                    std::string_view workspace_id, const std::vector<records::SchemaColumn>& columns);
void cache_ravo_related_collection(const config::Env& env, config::Environment environment,
                                   std::string_view workspace_id, std::string_view collection_id);
void cache_webhook_keys(const config::Env& env, config::Environment environment, std::string_view worker_id,
                        std::string_view key);

// ---- Run-ID writers: the new IDs first, then the stored ones; an ID seen
// before is dropped; the first kMaxCachedRunIds remain.
// Puts `ids`, in their order, in front of the list of `kind`.
void add_completion_ids(const config::Env& env, CompletionIdKind kind, config::Environment environment,
                        std::string_view worker_id, const std::vector<std::string>& ids);
// One ID in front of the list of `kind`.
void add_completion_id(const config::Env& env, CompletionIdKind kind, config::Environment environment,
                       std::string_view worker_id, std::string_view id);
// The runs' IDs, in response order, into "workflow-run-ids".
void cache_workflow_run_ids(const config::Env& env, config::Environment environment, std::string_view worker_id,
                            const std::vector<records::WorkflowRun>& runs);
// The runs' latest attempt run IDs, in response order, into "workflow-attempt-run-ids".
void cache_latest_attempt_run_ids(const config::Env& env, config::Environment environment,
                                  std::string_view worker_id, const std::vector<records::WorkflowRun>& runs);
// The attempts' run IDs, last attempt first, into "workflow-attempt-run-ids".
void cache_attempt_run_ids(const config::Env& env, config::Environment environment, std::string_view worker_id,
                           const std::vector<records::WorkflowRunAttempt>& attempts);
// `first`, then `second` (once when equal), into "workflow-attempt-run-ids".
void add_attempt_run_ids(const config::Env& env, config::Environment environment, std::string_view worker_id,
                         std::string_view first, std::string_view second);

// ---- Completion's option look-up
// The value of `option` (with its dashes, "--env") among the words typed so
// far: the word after the first exact `option` that is not the last word,
// else the rest of the first word that starts with "<option>=", else none.
std::optional<std::string> option_value_from_words(const std::vector<std::string>& words, std::string_view option);

}  // namespace brv::completions
