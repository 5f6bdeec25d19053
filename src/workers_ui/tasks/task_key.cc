/*
 * Builds a task's deduplication key from the fields that identify its request, and hashes a key by
 * folding its kind and each optional field into one seed. Every field that the defaulted equality
 * compares is mixed in, so equal keys hash equally.
 */
#include "workers_ui/tasks/task_key.h"

#include <functional>
#include <string_view>

namespace brv::workers_ui::tasks {
namespace {

// The combine depends on order: the running seed is shifted into each step, so swapping two
// fields' values changes the hash.
void mix(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

void mix(std::size_t& seed, const std::optional<std::string>& text) {
  // An absent field and an empty one hash apart.
  mix(seed, text ? std::hash<std::string_view>{}(*text) : 0x5bd1e995U);
  // The presence bit keeps an absent field apart from a present one whose text hashes to the
  // marker value.
  mix(seed, text ? 1U : 0U);
}

TuiTaskKey key_of(TuiTaskKind kind, std::optional<std::string> worker_id) {
  TuiTaskKey key;
  key.kind = kind;
  key.worker_id = std::move(worker_id);
  return key;
}

}  // namespace

std::size_t TuiTaskKeyHash::operator()(const TuiTaskKey& key) const {
  std::size_t seed = static_cast<std::size_t>(key.kind);
  mix(seed, key.worker_id);
  mix(seed, key.cursor);
  mix(seed, key.capability_key);
  mix(seed, key.run_id);
  return seed;
}

std::optional<TuiTaskKey> tui_task_key(const TuiTask& task) {
  const TuiTaskKind kind = tui_task_kind(task);
  // These loads are keyed by worker alone; the other fields stay absent and so compare equal.
  if (const auto* t = std::get_if<LoadSyncHealth>(&task)) return key_of(kind, t->worker_id);
  if (const auto* t = std::get_if<LoadCapabilities>(&task)) return key_of(kind, t->worker_id);
  if (const auto* t = std::get_if<LoadSyncStatus>(&task)) return key_of(kind, t->worker_id);
  if (const auto* t = std::get_if<LoadSecrets>(&task)) return key_of(kind, t->worker_id);
  if (const auto* t = std::get_if<LoadRuns>(&task)) {
    TuiTaskKey key = key_of(kind, t->worker_id);
    key.cursor = t->cursor;
    return key;
  }
  if (const auto* t = std::get_if<LoadOauthToken>(&task)) {
    TuiTaskKey key = key_of(kind, t->worker_id);
    key.capability_key = t->capability_key;
    return key;
  }
  if (std::holds_alternative<LoadWorkers>(task)) return key_of(kind, std::nullopt);
  if (const auto* t = std::get_if<LoadRunLogs>(&task)) {
    TuiTaskKey key = key_of(kind, t->worker_id);
    key.run_id = t->run_id;
    return key;
  }
  // Reached for Trigger and PauseResume, so the task set never holds either back.
  return std::nullopt;  // Trigger, PauseResume
}

}  // namespace brv::workers_ui::tasks
