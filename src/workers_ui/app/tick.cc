/*
 * Decides on each tick which reads to queue, using `due` on the stored time of the last refresh.
 * handle_tick picks by top screen. The capability and run-logs screens push their tasks straight
 * onto the app's queue, while the worker screen goes through tick_worker_screen into an
 * ActionOutcome that is then applied. Each refresh time is set when its tasks are queued, not when
 * their results arrive.
 */
#include "workers_ui/app/tick.h"

#include "workers_ui/app/selection.h"

namespace brv::workers_ui::app {
namespace {

// Whole seconds from `then` to `now`; zero when the clock stands before it.
std::chrono::seconds elapsed_since(SteadyTime then, SteadyTime now) {
  // For example, 1.9 s elapsed truncates to 1 s, so a 2 s interval is due only once 2 whole
  // seconds have passed.
  if (now <= then) return std::chrono::seconds(0);
  return std::chrono::duration_cast<std::chrono::seconds>(now - then);
}

bool due(const std::optional<SteadyTime>& last, std::chrono::seconds interval, SteadyTime now) {
  return !last || elapsed_since(*last, now) >= interval;
}

void push_sync_refresh(std::vector<tasks::TuiTask>& queue, const std::string& worker_id) {
  queue.emplace_back(tasks::LoadSyncStatus{worker_id});
  queue.emplace_back(tasks::LoadRuns{std::nullopt, worker_id});
}

void tick_capability_screen(TuiApp& app, const CapabilityScreen& screen, SteadyTime now) {
  const auto found = app.worker_data.details.find(screen.worker_id);
  WorkerDetail* detail = found == app.worker_data.details.end() ? nullptr : &found->second;
  // Without a detail state there is nowhere to store the time, so the reads are queued on every
  // tick.
  if (detail != nullptr && !due(detail->fetched_at, kRefreshInterval, now)) return;
  if (detail != nullptr) detail->fetched_at = now;
  push_sync_refresh(app.task_queue, screen.worker_id);
}

void tick_run_logs_screen(TuiApp& app, RunLogsScreen& screen, SteadyTime now) {
  // No new read is queued while the previous one is out, so a slow load is not requested twice.
  if (screen.loading || !due(screen.fetched_at, kRefreshInterval, now)) return;
  screen.fetched_at = now;
  app.task_queue.emplace_back(tasks::LoadRunLogs{screen.run.worker_id, screen.run.run_id});
}

}  // namespace

void tick_worker_screen(const WorkersScreen& screen, WorkerData& data, ActionOutcome& outcome, SteadyTime now) {
  // With no rows the time is not set, so the sweep is due on the first tick after rows exist.
  if (due(data.health_checked_at, kHealthSweepInterval, now) && !data.rows.empty()) {
    data.health_checked_at = now;
    for (std::size_t i = 0; i < data.rows.size(); ++i) {
      outcome.tasks.emplace_back(tasks::LoadSyncHealth{i, data.rows[i].worker.worker_id});
    }
  }
  if (screen.focus != WorkersFocus::Detail) return;
  WorkerDetail* detail = selected_worker_detail(screen, data);
  if (detail == nullptr || detail->tab != DetailTab::Overview) return;
  if (!due(detail->fetched_at, kRefreshInterval, now)) return;
  detail->fetched_at = now;
  push_sync_refresh(outcome.tasks, detail->worker.worker_id);
}

void handle_tick(TuiApp& app) {
  if (app.popup) return;
  const SteadyTime now = app.now();
  Screen& top = app.screens.back();
  if (const auto* capability = std::get_if<CapabilityScreen>(&top)) {
    tick_capability_screen(app, *capability, now);
  } else if (auto* logs = std::get_if<RunLogsScreen>(&top)) {
    tick_run_logs_screen(app, *logs, now);
  } else {
    ActionOutcome outcome;
    tick_worker_screen(worker_screen(app), app.worker_data, outcome, now);
    apply_action_outcome(app, std::move(outcome));
  }
}

}  // namespace brv::workers_ui::app
