/*
 * Turns finished background tasks into state changes. apply_task_result hands every result to
 * apply_worker_screen_result, where WorkerResultApplier, a visitor over the result variant, writes
 * worker-list and per-worker detail results into WorkerData. Along the way it collects follow-up
 * tasks and a status or popup in an ActionOutcome. Results it declines come back and go to the
 * run-logs, trigger and pause handlers, which write to the app directly. result_changes_screen
 * lets the caller skip a redraw, using the same row lookup as the health handler.
 */
#include "workers_ui/app/task_results.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "records/record_fwd.h"
#include "workers_ui/app/filters.h"
#include "workers_ui/app/selection.h"
#include "workers_ui/tasks/webhook_urls.h"

namespace brv::workers_ui::app {
namespace {

using tasks::TuiErrorText;

WorkerDetail* find_detail(WorkerData& data, std::string_view worker_id) {
  const auto found = data.details.find(worker_id);
  return found == data.details.end() ? nullptr : &found->second;
}

// A failed load of one of a worker's lists: the list's load state when
// nothing is loaded yet, else (or without a detail state) the status line.
template <class T>
void apply_list_failure(WorkerDetail* detail, Loadable<T> WorkerDetail::*list, std::string_view what,
                        const TuiErrorText& error, ActionOutcome& outcome, SteadyTime now) {
  // The message is sanitised before any prefix is added, so a list's load state holds the one-line
  // text. The status line's text is sanitised once more by make_status_message.
  std::string message = sanitize_status_text(fmt::format("Failed to load {}: {}", what, error.message));
  // A list already loaded keeps its rows on failure. For example, a capability refresh that fails
  // leaves the table as it was and only sets the status line.
  if (detail != nullptr && loaded_list(detail->*list) == nullptr) {
    detail->*list = LoadFailed{std::move(message)};
    return;
  }
  outcome.status = make_status_message(StatusKind::Error, fmt::format("Refresh failed: {}", message), now);
}

// The row a health word is for: the one at the hint when it still holds
// the worker, else the worker's row wherever it is now, else none.
template <class Rows>
auto* find_health_row(Rows& rows, const tasks::SyncHealthLoaded& result) {
  // The hint is the row index at the time the read was queued. A new worker list can reorder the
  // rows meanwhile, hence the ID check and the linear search as a fallback.
  if (result.row_hint < rows.size() && rows[result.row_hint].worker.worker_id == result.worker_id) {
    return &rows[result.row_hint];
  }
  const auto found =
      std::find_if(rows.begin(), rows.end(), [&](const WorkerRow& r) { return r.worker.worker_id == result.worker_id; });
  return found == rows.end() ? nullptr : &*found;
}

// Applies the worker-data results; declines the others.
struct WorkerResultApplier {
  WorkerData& data;
  ActionOutcome& outcome;
  SteadyTime now;

  bool operator()(tasks::SyncHealthLoaded& result) {
    WorkerRow* row = find_health_row(data.rows, result);
    // A worker no longer in the list is dropped, but the result still counts as handled.
    if (row == nullptr) return true;
    row->health_known = true;
    row->health = std::move(result.health);
    return true;
  }

  bool operator()(tasks::CapabilitiesLoaded& result) {
    WorkerDetail* detail = find_detail(data, result.worker_id);
    auto* response = tasks::success_of(result.outcome);
    if (response == nullptr) {
      apply_list_failure(detail, &WorkerDetail::capabilities, "capabilities", result.outcome.error(),
                         outcome, now);
      return true;
    }
    for (const records::Capability& capability : response->capabilities) {
      // Each OAuth capability queues a token read even when the worker has no detail state. The
      // OauthTokenLoaded handler then drops that result.
      if (capability.tag == records::capability_kind::kOauth) {
        outcome.tasks.emplace_back(tasks::LoadOauthToken{result.worker_id, capability.key});
      }
    }
    if (detail == nullptr) return true;
    std::vector<records::Capability>& capabilities = response->capabilities;
    // The URLs are filled in on the response before it is moved in. This needs the detail's space
    // ID, so it comes after the null check.
    tasks::fill_webhook_urls(capabilities, response->webhook_base_url, detail->worker.space_id, result.worker_id);
    // The first row is selected only when nothing is selected yet, so a periodic refresh keeps the
    // user's row.
    if (!capabilities.empty() && !detail->capability_table.selected) detail->capability_table.selected = 0;
    detail->capabilities = Loaded<records::Capability>{std::move(capabilities)};
    return true;
  }

  bool operator()(tasks::SyncStatusLoaded& result) {
    WorkerDetail* detail = find_detail(data, result.worker_id);
    auto* response = tasks::success_of(result.outcome);
    if (response == nullptr) {
      apply_list_failure(detail, &WorkerDetail::sync_statuses, "sync status", result.outcome.error(),
                         outcome, now);
      return true;
    }
    if (detail != nullptr) detail->sync_statuses = Loaded<records::SyncTaskStatus>{std::move(response->sync_tasks)};
    return true;
  }

  bool operator()(tasks::RunsLoaded& result) {
    WorkerDetail* detail = find_detail(data, result.worker_id);
    auto* response = tasks::success_of(result.outcome);
    if (response == nullptr) {
      if (detail != nullptr) detail->loading_older_runs = false;
      apply_list_failure(detail, &WorkerDetail::runs, "runs", result.outcome.error(), outcome, now);
      return true;
    }
    if (detail == nullptr) return true;
    std::vector<records::Run>& page = response->runs;
    if (!page.empty() && !detail->run_table.selected) detail->run_table.selected = 0;
    std::vector<records::Run>* loaded = loaded_list(detail->runs);
    // An older page (append) goes after the loaded runs. A first-page read, or an append while no
    // list is loaded, replaces the whole list. For example, with two pages loaded an appended
    // third makes three, and the periodic first-page refresh then replaces all of them with one
    // page.
    if (result.append && loaded != nullptr) {
      loaded->insert(loaded->end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    } else {
      detail->runs = Loaded<records::Run>{std::move(page)};
    }
    // The cursor always follows the last page read. After a first-page refresh, older pages are
    // therefore fetched again starting from page two.
    detail->runs_next_cursor = std::move(response->next_cursor);
    detail->loading_older_runs = false;
    return true;
  }

  bool operator()(tasks::SecretsLoaded& result) {
    WorkerDetail* detail = find_detail(data, result.worker_id);
    auto* response = tasks::success_of(result.outcome);
    if (response == nullptr) {
      apply_list_failure(detail, &WorkerDetail::secrets, "secrets", result.outcome.error(), outcome,
                         now);
      return true;
    }
    if (detail != nullptr) detail->secrets = Loaded<records::Secret>{std::move(response->secrets)};
    return true;
  }

  bool operator()(tasks::OauthTokenLoaded& result) {
    WorkerDetail* detail = find_detail(data, result.worker_id);
    if (detail == nullptr) return true;
    std::vector<OauthTokenEntry>& entries = detail->oauth_tokens;
    // A repeated token read overwrites the entry for its key rather than adding a second one.
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const OauthTokenEntry& entry) {
      return entry.capability_key == result.capability_key;
    });
    if (found != entries.end()) {
      found->state = std::move(result.state);
    } else {
      entries.push_back(OauthTokenEntry{std::move(result.capability_key), std::move(result.state)});
    }
    return true;
  }

  bool operator()(tasks::WorkersLoaded& result) {
    auto* response = tasks::success_of(result.outcome);
    if (response == nullptr) {
      const TuiErrorText& error = result.outcome.error();
      // Unlike the list failures this opens the error popup, and the existing rows stay as they
      // were.
      outcome.popup = ErrorPopup{sanitize_status_text(error.message), error.hint};
      return true;
    }
    // The whole list is replaced, so every health word is unknown again until the reads queued
    // below come back.
    data.rows.clear();
    data.rows.reserve(response->workers.size());
    for (records::Worker& worker : response->workers) data.rows.push_back(WorkerRow{std::move(worker), false, {}});
    for (std::size_t i = 0; i < data.rows.size(); ++i) {
      outcome.tasks.emplace_back(tasks::LoadSyncHealth{i, data.rows[i].worker.worker_id});
    }
    return true;
  }

  template <class Other>
  bool operator()(Other&) {
    return false;
  }
};

void apply_run_logs(TuiApp& app, tasks::RunLogsLoaded& result) {
  auto* screen = std::get_if<RunLogsScreen>(&app.screens.back());
  // Only a run-logs screen on top that shows the same run takes the logs. loading is cleared on
  // success and failure alike, which is what lets the tick queue the next read.
  if (screen == nullptr || screen->run.run_id != result.run_id) return;
  if (auto* response = tasks::success_of(result.outcome)) {
    screen->logs = std::move(response->logs);
  } else {
    screen->logs = fmt::format("Failed to load logs: {}", result.outcome.error().message);
  }
  screen->loading = false;
}

// A sync capability's state changed: its status and the runs are read again.
void queue_sync_refresh(TuiApp& app, const std::string& worker_id) {
  app.task_queue.emplace_back(tasks::LoadSyncStatus{worker_id});
  app.task_queue.emplace_back(tasks::LoadRuns{std::nullopt, worker_id});
}

void apply_triggered(TuiApp& app, const tasks::Triggered& result) {
  if (const auto* error = tasks::failure_of(result.outcome)) {
    set_status_message(app, StatusKind::Error, fmt::format("Trigger failed: {}", error->message));
    return;
  }
  set_status_text(app, StatusKind::Success, "Syncable capability triggered");
  queue_sync_refresh(app, result.worker_id);
}

void apply_paused_or_resumed(TuiApp& app, const tasks::PausedOrResumed& result) {
  // The kind's word makes messages such as "Pause sync failed: ..." or "sync paused".
  const std::string_view kind = records::to_text(result.kind);
  if (const auto* error = tasks::failure_of(result.outcome)) {
    set_status_message(app, StatusKind::Error,
                       fmt::format("{} {} failed: {}", result.pause ? "Pause" : "Resume", kind, error->message));
    return;
  }
  set_status_message(app, StatusKind::Success, fmt::format("{} {}", kind, result.pause ? "paused" : "resumed"));
  queue_sync_refresh(app, result.worker_id);
}

}  // namespace

std::optional<tasks::TuiTaskResult> apply_worker_result(WorkerData& data, tasks::TuiTaskResult result,
                                                        ActionOutcome& outcome, SteadyTime now) {
  // The applier returns true for the kinds it handles, so a handled result is consumed and only a
  // declined one is returned.
  if (std::visit(WorkerResultApplier{data, outcome, now}, result)) return std::nullopt;
  return result;
}

std::optional<tasks::TuiTaskResult> apply_worker_screen_result(WorkersScreen& screen, WorkerData& data,
                                                               tasks::TuiTaskResult result, ActionOutcome& outcome,
                                                               SteadyTime now) {
  const auto* workers = std::get_if<tasks::WorkersLoaded>(&result);
  if (workers == nullptr) return apply_worker_result(data, std::move(result), outcome, now);

  // The failure text is copied out first, because `workers` points into the variant that is moved
  // into apply_worker_result next.
  std::optional<std::string> failure;
  if (const auto* error = tasks::failure_of(workers->outcome)) failure = error->message;
  apply_worker_result(data, std::move(result), outcome, now);
  screen.loading = false;
  if (failure) {
    screen.load_error = std::move(failure);
    return std::nullopt;
  }
  screen.load_error.reset();
  const std::size_t kept = filter_worker_rows(data.rows, screen.filter).size();
  // The selection is clamped to the filtered rows. With 10 kept rows and selected 12 it becomes 9;
  // with no kept rows it stays as it was.
  if (kept > 0 && screen.selected >= kept) screen.selected = kept - 1;
  return std::nullopt;
}

void apply_task_result(TuiApp& app, tasks::TuiTaskResult result) {
  const SteadyTime now = app.now();
  ActionOutcome outcome;
  std::optional<tasks::TuiTaskResult> other =
      apply_worker_screen_result(worker_screen(app), app.worker_data, std::move(result), outcome, now);
  // Only a non-empty WorkersLoaded queues health reads on this path, so this flags that a new list
  // arrived. It is read before the outcome is moved away.
  const bool health_queued = std::any_of(outcome.tasks.begin(), outcome.tasks.end(), [](const tasks::TuiTask& task) {
    return std::holds_alternative<tasks::LoadSyncHealth>(task);
  });
  apply_action_outcome(app, std::move(outcome));
  // The selection was already clamped above, so the detail state is made for the row now selected.
  // ensure_worker_detail leaves an existing one alone.
  if (health_queued && std::holds_alternative<WorkersScreen>(app.screens.back())) {
    ActionOutcome first_loads;
    ensure_worker_detail(worker_screen(app), app.worker_data, first_loads);
    apply_action_outcome(app, std::move(first_loads));
  }
  if (!other) return;
  if (auto* logs = std::get_if<tasks::RunLogsLoaded>(&*other)) {
    apply_run_logs(app, *logs);
  } else if (const auto* triggered = std::get_if<tasks::Triggered>(&*other)) {
    apply_triggered(app, *triggered);
  } else if (const auto* paused = std::get_if<tasks::PausedOrResumed>(&*other)) {
    apply_paused_or_resumed(app, *paused);
  }
}

bool result_changes_screen(const TuiApp& app, const tasks::TuiTaskResult& result) {
  const auto* health = std::get_if<tasks::SyncHealthLoaded>(&result);
  if (health == nullptr) return true;
  const WorkerRow* row = find_health_row(app.worker_data.rows, *health);
  if (row == nullptr || (row->health_known && row->health == health->health)) return false;
  const std::optional<std::vector<std::size_t>>& shown = app.worker_data.rows_shown;
  if (!shown) return true;
  // The row's index is its offset in `rows`, the same kind of index that rows_shown holds.
  const auto index = static_cast<std::size_t>(row - app.worker_data.rows.data());
  return std::find(shown->begin(), shown->end(), index) != shown->end();
}

}  // namespace brv::workers_ui::app
