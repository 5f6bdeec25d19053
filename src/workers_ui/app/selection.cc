/*
 * Turns the worker screen's selection, an index into the filter's kept rows, into a row, its
 * worker ID and its detail, and creates a worker's detail the first time it is selected. Each
 * lookup runs the filter again over all rows, so the index is always read against the current
 * filter and rows.
 */
#include "workers_ui/app/selection.h"

#include "workers_ui/app/filters.h"

namespace brv::workers_ui::app {

const WorkerRow* selected_worker_row(const WorkersScreen& screen, const WorkerData& data) {
  const std::vector<std::size_t> kept = filter_worker_rows(data.rows, screen.filter);
  // A selection past the kept rows, e.g. 3 when the filter keeps two, gives none.
  if (screen.selected >= kept.size()) return nullptr;
  return &data.rows[kept[screen.selected]];
}

std::optional<std::string> selected_worker_id(const WorkersScreen& screen, const WorkerData& data) {
  const WorkerRow* row = selected_worker_row(screen, data);
  if (row == nullptr) return std::nullopt;
  return row->worker.worker_id;
}

const WorkerDetail* selected_worker_detail(const WorkersScreen& screen, const WorkerData& data) {
  const WorkerRow* row = selected_worker_row(screen, data);
  if (row == nullptr) return nullptr;
  const auto found = data.details.find(row->worker.worker_id);
  return found == data.details.end() ? nullptr : &found->second;
}

WorkerDetail* selected_worker_detail(const WorkersScreen& screen, WorkerData& data) {
  // Reuses the const lookup; the cast is valid because data itself is non-const here.
  return const_cast<WorkerDetail*>(selected_worker_detail(screen, static_cast<const WorkerData&>(data)));
}

void ensure_worker_detail(const WorkersScreen& screen, WorkerData& data, ActionOutcome& outcome) {
  const WorkerRow* row = selected_worker_row(screen, data);
  if (row == nullptr) return;
  const std::string& worker_id = row->worker.worker_id;
  // A detail already present, even one still loading, stops the four loads from being queued again
  // for the same worker.
  if (data.details.contains(worker_id)) return;
  WorkerDetail detail;
  detail.worker = row->worker;
  // The detail is created before its loads finish, so lookups find it at once and its tabs can
  // show loading.
  data.details.emplace(worker_id, std::move(detail));
  outcome.tasks.emplace_back(tasks::LoadCapabilities{worker_id});
  outcome.tasks.emplace_back(tasks::LoadSyncStatus{worker_id});
  outcome.tasks.emplace_back(tasks::LoadRuns{std::nullopt, worker_id});
  outcome.tasks.emplace_back(tasks::LoadSecrets{worker_id});
}

}  // namespace brv::workers_ui::app
