/*
 * Builds the completion cache paths and reads and writes their JSON arrays. Every path comes from
 * id_cache_path, which joins a folder, a file-name prefix (mostly "stem-<environment>-") and an ID
 * that passes is_cacheable_id. Readers go through read_cache_array; writers serialize with
 * records::to_compact and hand the bytes to config::write_cache_file. Merging writers read the
 * stored array, combine it with the new entries and write it back inside update_locked, so read
 * and write happen under one folder lock. Text lists pass through write_texts, which drops entries
 * with control characters first.
 */
#include "completions/caches.h"

#include <algorithm>
#include <set>
#include <unordered_set>

#include "config/cache_file.h"
#include "platform/file_read.h"
#include "platform/file_lock.h"
#include "platform/private_dirs.h"
#include "records/apps/workflow_run.h"
#include "records/capabilities/capability.h"
#include "records/ravo/table_list.h"
#include "records/ravo/table_schema.h"
#include "records/record_reader.h"
#include "records/record_writer.h"

namespace brv::completions {
namespace {

namespace fs = std::filesystem;

// An ID that names one file and nothing beside or above it.
bool is_cacheable_id(std::string_view id) {
  if (id.empty() || id == "." || id == "..") return false;
  return std::none_of(id.begin(), id.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes of 0x80 and above are allowed, so a UTF-8 ID is cacheable; only separators, C0 control
    // bytes and DEL are refused.
    return c == '/' || c == '\\' || c < 0x20 || c == 0x7F;
  });
}

// Folder "workers", name "webhook-keys-<env>-" and ID "w1" ask config::cache_file_path for
// workers/webhook-keys-<env>-w1.json; an ID failing is_cacheable_id gives none before any path is
// built.
std::optional<fs::path> id_cache_path(const config::Env& env, std::string_view folder, std::string name,
                                      std::string_view id) {
  if (!is_cacheable_id(id)) return std::nullopt;
  name += id;
  name += ".json";
  return config::cache_file_path(env, fs::path(folder) / name);
}

// Gives "<stem>-<environment text>-", the prefix the ID is appended to.
std::string environment_prefix(std::string_view stem, config::Environment environment) {
  std::string name(stem);
  name += '-';
  name += config::environment_text(environment);
  name += '-';
  return name;
}

// Writes the compact array at `path`; failures are dropped.
void write_cache_array(const std::optional<fs::path>& path, const Result<std::string>& bytes) {
  // When serialization fails nothing is written, so any earlier file stays as it was.
  if (bytes) config::write_cache_file(path, bytes.value());
}

template <typename T>
std::vector<T> read_cache_array(const std::optional<fs::path>& path) {
  // The read is capped at platform::kMaxStateFileBytes; no text, or text that does not parse as an
  // array of T, gives an empty list.
  const std::optional<std::string> text = config::read_cache_file(path, platform::kMaxStateFileBytes);
  if (!text) return {};
  auto items = records::read_text<std::vector<T>>(*text);
  if (!items) return {};
  return std::move(items).value();
}

// A text holding a control character (C0, DEL or C1) is never cached:
// completion would not offer it anyway.
bool cache_text_has_control(std::string_view text) {
  // C0 controls and DEL are single bytes; a C1 control is the UTF-8 pair 0xC2 then 0x80–0x9F, e.g.
  // U+0085 as C2 85. A lone 0xC2 at the end is not counted.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      return true;
    }
  }
  return false;
}

void write_texts(const std::optional<fs::path>& path, std::vector<std::string> texts) {
  // Only the offending entries are dropped; the rest of the list is still written.
  std::erase_if(texts, [](const std::string& text) { return cache_text_has_control(text); });
  write_cache_array(path, records::to_compact(texts));
}

// Runs `update` (a read-merge-write of the file at `path`) under the lock of
// the file's folder, the lock every writer of that folder takes, so that
// commands running at the same time merge one after another instead of
// dropping each other's entries. Without the lock the update still runs.
template <typename Update>
void update_locked(const std::optional<fs::path>& path, Update update) {
  // Without a path or a parent folder there is nothing to lock, and if the folder cannot be
  // created the update is skipped entirely.
  if (!path || !path->has_parent_path()) return;
  if (platform::create_private_dirs(path->parent_path()) != 0) return;
  // The lock lives in `lock` until the function returns, so it covers the whole update; a failed
  // lock leaves an error in the Result and the update runs unlocked.
  Result<platform::FileLock> lock = platform::FileLock::lock_directory(path->parent_path());
  update();
}

std::vector<std::string> sorted_unique(std::vector<std::string> texts) {
  // std::unique removes only adjacent duplicates, so sorting first leaves each text once.
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  return texts;
}

// The stored list joined with `added`, sorted and unique.
void merge_sorted(const std::optional<fs::path>& path, const std::vector<std::string>& added) {
  update_locked(path, [&] {
    // The stored list is read inside the lock, so entries another command wrote before this lock
    // was taken survive the merge.
    std::vector<std::string> texts = read_cache_array<std::string>(path);
    texts.insert(texts.end(), added.begin(), added.end());
    write_texts(path, sorted_unique(std::move(texts)));
  });
}

}  // namespace

std::string_view completion_id_kind_text(CompletionIdKind kind) {
  switch (kind) {
    case CompletionIdKind::WorkflowKeys:
      return "workflow-keys";
    case CompletionIdKind::ManualWorkflowKeys:
      return "manual-workflow-keys";
    case CompletionIdKind::WorkflowRunIds:
      return "workflow-run-ids";
    case CompletionIdKind::WorkflowAttemptRunIds:
      return "workflow-attempt-run-ids";
  }
  // Reached only for a value outside the four enumerators.
  return "";
}

std::optional<fs::path> ravo_tables_cache_path(const config::Env& env, std::string_view workspace_id) {
  return id_cache_path(env, "ravo", "tables-", workspace_id);
}

std::optional<fs::path> ravo_related_collections_cache_path(const config::Env& env, config::Environment environment,
                                                            std::string_view workspace_id) {
  return id_cache_path(env, "ravo", environment_prefix("related-collections", environment), workspace_id);
}

std::optional<fs::path> webhook_keys_cache_path(const config::Env& env, config::Environment environment,
                                                std::string_view worker_id) {
  return id_cache_path(env, "workers", environment_prefix("webhook-keys", environment), worker_id);
}

std::optional<fs::path> completion_ids_cache_path(const config::Env& env, CompletionIdKind kind,
                                                  config::Environment environment, std::string_view worker_id) {
  return id_cache_path(env, "apps", environment_prefix(completion_id_kind_text(kind), environment), worker_id);
}

std::vector<records::TableSummary> read_ravo_tables(const config::Env& env, std::string_view workspace_id) {
  return read_cache_array<records::TableSummary>(ravo_tables_cache_path(env, workspace_id));
}

std::vector<std::string> read_ravo_related_collections(const config::Env& env, config::Environment environment,
                                                       std::string_view workspace_id) {
  return read_cache_array<std::string>(ravo_related_collections_cache_path(env, environment, workspace_id));
}

std::vector<std::string> read_webhook_keys(const config::Env& env, config::Environment environment,
                                           std::string_view worker_id) {
  return read_cache_array<std::string>(webhook_keys_cache_path(env, environment, worker_id));
}

std::vector<std::string> read_completion_ids(const config::Env& env, CompletionIdKind kind,
                                             config::Environment environment, std::string_view worker_id) {
  return read_cache_array<std::string>(completion_ids_cache_path(env, kind, environment, worker_id));
}

void cache_ravo_tables(const config::Env& env, std::string_view workspace_id,
                       const std::vector<records::TableSummary>& tables) {
  // Only each table's id is checked for control characters; the whole file is replaced, with an
  // empty array when no table remains.
  std::vector<records::TableSummary> kept;
  for (const records::TableSummary& table : tables) {
    if (!cache_text_has_control(table.id)) kept.push_back(table);
  }
  write_cache_array(ravo_tables_cache_path(env, workspace_id), records::to_compact(kept));
}

void cache_webhook_keys_from_capabilities(const config::Env& env, config::Environment environment,
                                          std::string_view worker_id,
                                          const std::vector<records::Capability>& capabilities) {
  std::vector<std::string> keys;
  for (const records::Capability& capability : capabilities) {
    if (capability.tag == records::capability_kind::kWebhook) keys.push_back(capability.key);
  }
  const std::optional<fs::path> path = webhook_keys_cache_path(env, environment, worker_id);
  // Replaces the stored keys instead of merging, but still under the folder lock so it does not
  // interleave with a merge by cache_webhook_keys.
  update_locked(path, [&] { write_texts(path, sorted_unique(std::move(keys))); });
}

void cache_workflow_keys(const config::Env& env, config::Environment environment, std::string_view worker_id,
                         const std::vector<WorkflowEntry>& workflows) {
  std::vector<std::string> keys;
  std::vector<std::string> manual_keys;
  for (const WorkflowEntry& workflow : workflows) {
    // Both pointers of every entry are dereferenced, so neither may be null.
    keys.push_back(*workflow.key);
    if (workflow.summary->manual_input_schema) manual_keys.push_back(*workflow.key);
  }
  const std::optional<fs::path> keys_path =
      completion_ids_cache_path(env, CompletionIdKind::WorkflowKeys, environment, worker_id);
  // Both lists live in the "apps" folder, so the lock of keys_path's folder also covers the manual
  // list written second.
  update_locked(keys_path, [&] {
    write_texts(keys_path, sorted_unique(std::move(keys)));
    write_texts(completion_ids_cache_path(env, CompletionIdKind::ManualWorkflowKeys, environment, worker_id),
                sorted_unique(std::move(manual_keys)));
  });
}

void cache_ravo_related_collections(const config::Env& env, config::Environment environment,
                                    std::string_view workspace_id, const std::vector<records::SchemaColumn>& columns) {
  std::vector<std::string> ids;
  for (const records::SchemaColumn& column : columns) {
    // Columns without a related collection ID, or with an empty one, add nothing.
    if (column.config.id && !column.config.id->empty()) ids.push_back(*column.config.id);
  }
  merge_sorted(ravo_related_collections_cache_path(env, environment, workspace_id), ids);
}

void cache_ravo_related_collection(const config::Env& env, config::Environment environment,
                                   std::string_view workspace_id, std::string_view collection_id) {
  merge_sorted(ravo_related_collections_cache_path(env, environment, workspace_id), {std::string(collection_id)});
}

void cache_webhook_keys(const config::Env& env, config::Environment environment, std::string_view worker_id,
                        std::string_view key) {
  merge_sorted(webhook_keys_cache_path(env, environment, worker_id), {std::string(key)});
}

void add_completion_ids(const config::Env& env, CompletionIdKind kind, config::Environment environment,
                        std::string_view worker_id, const std::vector<std::string>& ids) {
  const std::optional<fs::path> path = completion_ids_cache_path(env, kind, environment, worker_id);
  update_locked(path, [&] {
    std::vector<std::string> merged;
    std::unordered_set<std::string> seen;
    // An ID is taken only while fewer than kMaxCachedRunIds are held, when it has no control
    // character, and when it was not taken before.
    auto take = [&](const std::string& id) {
      if (merged.size() < kMaxCachedRunIds && !cache_text_has_control(id) && seen.insert(id).second) {
        merged.push_back(id);
      }
    };
    // New IDs go first, so a stored ID seen again takes its new position: stored [a, b, c] with
    // new [c, d] gives [c, d, a, b]. Once 200 are taken the oldest stored IDs fall off.
    for (const std::string& id : ids) take(id);
    for (const std::string& id : read_cache_array<std::string>(path)) take(id);
    write_texts(path, std::move(merged));
  });
}

void add_completion_id(const config::Env& env, CompletionIdKind kind, config::Environment environment,
                       std::string_view worker_id, std::string_view id) {
  add_completion_ids(env, kind, environment, worker_id, {std::string(id)});
}

void cache_workflow_run_ids(const config::Env& env, config::Environment environment, std::string_view worker_id,
                            const std::vector<records::WorkflowRun>& runs) {
  std::vector<std::string> ids;
  for (const records::WorkflowRun& run : runs) ids.push_back(run.run_id);
  add_completion_ids(env, CompletionIdKind::WorkflowRunIds, environment, worker_id, ids);
}

void cache_latest_attempt_run_ids(const config::Env& env, config::Environment environment,
                                  std::string_view worker_id, const std::vector<records::WorkflowRun>& runs) {
  std::vector<std::string> ids;
  for (const records::WorkflowRun& run : runs) ids.push_back(run.latest_attempt_run_id);
  add_completion_ids(env, CompletionIdKind::WorkflowAttemptRunIds, environment, worker_id, ids);
}

void cache_attempt_run_ids(const config::Env& env, config::Environment environment, std::string_view worker_id,
                           const std::vector<records::WorkflowRunAttempt>& attempts) {
  std::vector<std::string> ids;
  // Walks the attempts backward so the last attempt leads the list.
  for (auto it = attempts.rbegin(); it != attempts.rend(); ++it) ids.push_back(it->attempt_run_id);
  add_completion_ids(env, CompletionIdKind::WorkflowAttemptRunIds, environment, worker_id, ids);
}

void add_attempt_run_ids(const config::Env& env, config::Environment environment, std::string_view worker_id,
                         std::string_view first, std::string_view second) {
  // When first equals second, the duplicate check in add_completion_ids keeps a single entry.
  add_completion_ids(env, CompletionIdKind::WorkflowAttemptRunIds, environment, worker_id,
                     {std::string(first), std::string(second)});
}

std::optional<std::string> option_value_from_words(const std::vector<std::string>& words, std::string_view option) {
  // The bound i + 1 < size skips the last word, which is still being typed, so "--env" at the
  // cursor has no value yet.
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[i] == option) return words[i + 1];
  }
  // Any exact match wins over an "=" form wherever it sits: ["brv", "--env=prod", "--env", "stg",
  // ""] gives "stg". The size check keeps word[option.size()] in range, and "--env=" gives an
  // empty value.
  for (const std::string& word : words) {
    if (word.size() > option.size() && word.compare(0, option.size(), option) == 0 && word[option.size()] == '=') {
      return word.substr(option.size() + 1);
    }
  }
  return std::nullopt;
}

}  // namespace brv::completions
