/*
 * Turns key actions into changes of the app. perform_tui_action handles the global actions (quit,
 * help, activity log, trigger and pause/resume requests) and passes the rest to the handler of the
 * topmost screen. The workers screen has a list and a detail pane with Overview, Runs and Env
 * tabs; keys move selections, switch tabs or scroll. Work that needs data is queued as tasks,
 * either through an ActionOutcome given to apply_action_outcome or straight onto app.task_queue.
 * Selections index filtered lists, so counts are taken after filtering.
 */
#include "workers_ui/app/actions.h"

#include <utility>

#include "platform/clipboard.h"
#include "workers_ui/app/app.h"
#include "workers_ui/app/filters.h"
#include "workers_ui/app/help.h"
#include "workers_ui/app/selection.h"
#include "workers_ui/app/sync_target.h"

namespace brv::workers_ui::app {
namespace {

std::uint16_t scroll_down(std::uint16_t scroll, std::uint16_t step) {
  // Clamps rather than wraps: comparing scroll with kMaxScroll - step avoids forming scroll + step
  // past the limit, so a scroll within step of kMaxScroll lands exactly on it.
  return scroll > kMaxScroll - step ? kMaxScroll : static_cast<std::uint16_t>(scroll + step);
}

std::uint16_t scroll_up(std::uint16_t scroll, std::uint16_t step) {
  // Stops at 0 instead of wrapping below it; for example, scroll 2 with step 5 gives 0.
  return scroll < step ? 0 : static_cast<std::uint16_t>(scroll - step);
}

// ---- Worker list -----------------------------------------------------------

// Moves the worker selection with wrap-around; whether it changed.
bool select_next_worker(WorkersScreen& screen, const WorkerData& data) {
  // The rows are counted after filtering because screen.selected indexes the filtered list. With a
  // single row, (0 + 1) % 1 is 0, so nothing changes and false is returned.
  const std::size_t n = filter_worker_rows(data.rows, screen.filter).size();
  if (n == 0) return false;
  const std::size_t before = screen.selected;
  screen.selected = (screen.selected + 1) % n;
  return screen.selected != before;
}

bool select_previous_worker(WorkersScreen& screen, const WorkerData& data) {
  const std::size_t n = filter_worker_rows(data.rows, screen.filter).size();
  if (n == 0) return false;
  const std::size_t before = screen.selected;
  // n is added before 1 is subtracted, so 0 wraps to n - 1 without unsigned underflow; for
  // example, n 4 and selected 0 give 3.
  screen.selected = (n + screen.selected - 1) % n;
  return screen.selected != before;
}

void ensure_selected_detail(TuiApp& app) {
  ActionOutcome outcome;
  // Any load tasks that ensure_worker_detail decides on are queued through the same outcome path
  // as other actions.
  ensure_worker_detail(worker_screen(app), app.worker_data, outcome);
  apply_action_outcome(app, std::move(outcome));
}

void focus_worker_detail(TuiApp& app) {
  worker_screen(app).focus = WorkersFocus::Detail;
  ensure_selected_detail(app);
}

// ---- Detail pane -----------------------------------------------------------

// The next index of a wrapping list of n > 0 entries: the first when nothing
// (or nothing inside the list) is selected or the last one is.
std::size_t next_index(const std::optional<std::size_t>& selected, std::size_t n) {
  return selected && *selected + 1 < n ? *selected + 1 : 0;
}

std::size_t previous_index(const std::optional<std::size_t>& selected, std::size_t n) {
  // With nothing selected this goes to the first entry, and 0 wraps to the last; for example, with
  // n 3, 0 gives 2 and 1 gives 0.
  if (!selected) return 0;
  return *selected == 0 ? n - 1 : *selected - 1;
}

std::size_t filtered_run_count(const WorkerDetail& detail) {
  // The count of runs passing run_filter is the length of the list that run_table.selected
  // indexes.
  return filter_runs(loaded_list(detail.runs), detail.run_filter).size();
}

// Moves down in the detail's tab. On the last run, with an older page to
// load and none loading, the selection stays and the cursor of that page is
// given for the caller to load.
std::optional<std::string> detail_move_down(WorkerDetail& detail) {
  switch (detail.tab) {
    case DetailTab::Overview: {
      const auto* capabilities = loaded_list(detail.capabilities);
      if (capabilities == nullptr || capabilities->empty()) break;
      detail.capability_table.selected = next_index(detail.capability_table.selected, capabilities->size());
      break;
    }
    case DetailTab::Runs: {
      const std::size_t n = filtered_run_count(detail);
      if (n == 0) break;
      const std::optional<std::size_t>& selected = detail.run_table.selected;
      // Paging is offered only at the last filtered run. loading_older_runs is set here, so
      // further Down presses while the page loads do not request it again.
      if (selected && *selected == n - 1 && !detail.loading_older_runs && detail.runs_next_cursor) {
        detail.loading_older_runs = true;
        return detail.runs_next_cursor;
      }
      detail.run_table.selected = next_index(selected, n);
      break;
    }
    case DetailTab::Env:
      // The Env tab has no selection; Down scrolls its text by one row.
      detail.env_scroll = scroll_down(detail.env_scroll, 1);
      break;
  }
  return std::nullopt;
}

void detail_move_up(WorkerDetail& detail) {
  switch (detail.tab) {
    case DetailTab::Overview: {
      const auto* capabilities = loaded_list(detail.capabilities);
      if (capabilities == nullptr || capabilities->empty()) break;
      detail.capability_table.selected = previous_index(detail.capability_table.selected, capabilities->size());
      break;
    }
    case DetailTab::Runs: {
      const std::size_t n = filtered_run_count(detail);
      if (n == 0) break;
      detail.run_table.selected = previous_index(detail.run_table.selected, n);
      break;
    }
    case DetailTab::Env:
      detail.env_scroll = scroll_up(detail.env_scroll, 1);
      break;
  }
}

void refresh_worker_screen(WorkersScreen& screen, WorkerData& data, ActionOutcome& outcome, SteadyTime now) {
  // In the list, a refresh reloads all workers and drops every cached detail. In the pane, it
  // reloads the selected worker's capabilities, secrets, sync status and first page of runs; a
  // LoadRuns without a cursor asks for that first page.
  if (screen.focus == WorkersFocus::List) {
    screen.loading = true;
    screen.load_error.reset();
    data.details.clear();
    outcome.tasks.emplace_back(tasks::LoadWorkers{});
    return;
  }
  WorkerDetail* detail = selected_worker_detail(screen, data);
  if (detail == nullptr) return;
  const std::string& worker_id = detail->worker.worker_id;
  outcome.tasks.emplace_back(tasks::LoadCapabilities{worker_id});
  outcome.tasks.emplace_back(tasks::LoadSecrets{worker_id});
  outcome.tasks.emplace_back(tasks::LoadSyncStatus{worker_id});
  outcome.tasks.emplace_back(tasks::LoadRuns{std::nullopt, worker_id});
  // Only capabilities and secrets are reset to NotLoaded; the runs held before stay in place while
  // their task runs.
  detail->capabilities = NotLoaded{};
  detail->secrets = NotLoaded{};
  // fetched_at records the time this reload was requested.
  detail->fetched_at = now;
}

void open_capability_detail(TuiApp& app, const WorkerDetail& detail) {
  const auto* capabilities = loaded_list(detail.capabilities);
  const std::optional<std::size_t> selected = detail.capability_table.selected;
  // Nothing opens unless the capabilities are loaded and the selection lies inside the list.
  if (capabilities == nullptr || !selected || *selected >= capabilities->size()) return;
  CapabilityScreen screen{detail.worker.worker_id, (*capabilities)[*selected].key, app.base_url, 0};
  app.screens.emplace_back(std::move(screen));  // `detail` is not touched after this
}

// Copies of the detail's worker and of the selected run among the filtered
// runs, or none.
std::optional<std::pair<records::Worker, records::Run>> selected_run(const WorkerDetail& detail) {
  // Runs are filtered the same way as for the table, so the selected index picks the row that is
  // shown.
  const std::vector<const records::Run*> runs = filter_runs(loaded_list(detail.runs), detail.run_filter);
  const std::optional<std::size_t> selected = detail.run_table.selected;
  if (!selected || *selected >= runs.size()) return std::nullopt;
  // The copies let open_run_logs work from values that do not point into `detail`.
  return std::make_pair(detail.worker, *runs[*selected]);
}

void open_run_logs(TuiApp& app, const records::Worker& worker, records::Run run) {
  tasks::LoadRunLogs load{worker.worker_id, run.run_id};
  // The screen is pushed with its logs empty, and the LoadRunLogs task goes straight onto
  // app.task_queue rather than through an ActionOutcome.
  app.screens.emplace_back(RunLogsScreen{std::move(run), std::string(), std::nullopt, 0, true});
  app.task_queue.emplace_back(std::move(load));
}

void view_runs_for_capability(WorkerDetail& detail) {
  // This works only from the Overview tab with a capability selected. It switches to Runs filtered
  // to that capability's key.
  if (detail.tab != DetailTab::Overview) return;
  const auto* capabilities = loaded_list(detail.capabilities);
  const std::optional<std::size_t> selected = detail.capability_table.selected;
  if (capabilities == nullptr || !selected || *selected >= capabilities->size()) return;
  detail.tab = DetailTab::Runs;
  detail.run_filter = (*capabilities)[*selected].key;
  // The selection goes back to the top because the old index pointed into a differently filtered
  // list.
  detail.run_table.selected = 0;
}

// ---- Per screen ------------------------------------------------------------

void worker_screen_action(TuiApp& app, TuiAction action) {
  WorkersScreen& screen = worker_screen(app);
  WorkerData& data = app.worker_data;
  const bool list = screen.focus == WorkersFocus::List;
  // The detail is looked up only when the pane has focus, and it may still be null there; each
  // branch that uses it checks first.
  WorkerDetail* detail = list ? nullptr : selected_worker_detail(screen, data);
  switch (action) {
    case TuiAction::Down:
      if (list) {
        // The detail is ensured only when the selection actually moved, so Down on a single worker
        // queues nothing.
        if (select_next_worker(screen, data)) ensure_selected_detail(app);
      } else if (detail != nullptr) {
        // A returned cursor means the last run was selected and an older page is wanted; that page
        // is loaded for this detail's worker.
        if (std::optional<std::string> cursor = detail_move_down(*detail)) {
          ActionOutcome outcome;
          outcome.tasks.emplace_back(tasks::LoadRuns{std::move(cursor), detail->worker.worker_id});
          apply_action_outcome(app, std::move(outcome));
        }
      }
      break;
    case TuiAction::Up:
      if (list) {
        if (select_previous_worker(screen, data)) ensure_selected_detail(app);
      } else if (detail != nullptr) {
        detail_move_up(*detail);
      }
      break;
    case TuiAction::Open:
      if (list) {
        focus_worker_detail(app);
      } else if (detail != nullptr && detail->tab == DetailTab::Overview) {
        open_capability_detail(app, *detail);
      } else if (detail != nullptr && detail->tab == DetailTab::Runs) {
        if (auto chosen = selected_run(*detail)) open_run_logs(app, chosen->first, std::move(chosen->second));
      }
      break;
    case TuiAction::Back:
      if (list) {
        // Back first clears an active filter and moves the selection to the top. Only when there
        // is no filter to clear does it return focus from the pane to the list. In the list with
        // no filter, it does nothing.
        if (screen.filter) {
          clear_list_filter(screen.filter, screen.filter_editing);
          screen.selected = 0;
        }
      } else if (detail != nullptr && detail->tab == DetailTab::Runs && detail->run_filter) {
        clear_list_filter(detail->run_filter, detail->run_filter_editing);
        detail->run_table.selected = 0;
      } else {
        screen.focus = WorkersFocus::List;
      }
      break;
    case TuiAction::ToggleFocus:
      // ToggleFocus switches focus without ensuring a detail, unlike Open and Right.
      screen.focus = list ? WorkersFocus::Detail : WorkersFocus::List;
      break;
    case TuiAction::Right:
      if (list) {
        focus_worker_detail(app);
      } else if (detail != nullptr && detail->tab != DetailTab::Env) {
        detail->tab = detail->tab == DetailTab::Overview ? DetailTab::Runs : DetailTab::Env;
      }
      break;
    case TuiAction::Left:
      if (list) break;
      if (detail != nullptr && detail->tab == DetailTab::Runs) {
        detail->tab = DetailTab::Overview;
      } else if (detail != nullptr && detail->tab == DetailTab::Env) {
        detail->tab = DetailTab::Runs;
      } else {
        screen.focus = WorkersFocus::List;
      }
      break;
    case TuiAction::Refresh: {
      ActionOutcome outcome;
      // app.now() stamps the detail's fetched_at with the app's clock.
      refresh_worker_screen(screen, data, outcome, app.now());
      apply_action_outcome(app, std::move(outcome));
      break;
    }
    case TuiAction::Filter:
      if (list) {
        // An existing filter is kept and only reopened for editing; an empty one is created only
        // when none exists.
        if (!screen.filter) screen.filter.emplace();
        screen.filter_editing = true;
      } else if (detail != nullptr && detail->tab == DetailTab::Runs) {
        if (!detail->run_filter) detail->run_filter.emplace();
        detail->run_filter_editing = true;
      }
      break;
    case TuiAction::ViewRuns:
      // ViewRuns has an effect only in the detail pane, where it jumps from a capability to its
      // runs.
      if (detail != nullptr) view_runs_for_capability(*detail);
      break;
    default:
      break;
  }
}

void capability_screen_action(TuiApp& app, CapabilityScreen& screen, TuiAction action) {
  switch (action) {
    case TuiAction::Down:
      // The capability screen only scrolls; it has no selection.
      screen.scroll = scroll_down(screen.scroll, 1);
      break;
    case TuiAction::Up:
      screen.scroll = scroll_up(screen.scroll, 1);
      break;
    case TuiAction::Back: {
      ActionOutcome outcome;
      outcome.pop_screen = true;
      apply_action_outcome(app, std::move(outcome));
      break;
    }
    case TuiAction::Refresh: {
      const std::string worker_id = screen.worker_id;
      // Sync status, the first page of runs and capabilities are queued in this order, straight
      // onto app.task_queue.
      app.task_queue.emplace_back(tasks::LoadSyncStatus{worker_id});
      app.task_queue.emplace_back(tasks::LoadRuns{std::nullopt, worker_id});
      app.task_queue.emplace_back(tasks::LoadCapabilities{worker_id});
      break;
    }
    default:
      break;
  }
}

void copy_logs(TuiApp& app, const RunLogsScreen& screen) {
  // Empty logs give a warning without calling the clipboard; a clipboard failure is shown with its
  // own message.
  if (screen.logs.empty()) {
    set_status_text(app, StatusKind::Warning, "Nothing to copy");
    return;
  }
  if (std::optional<platform::ClipboardError> failure = platform::copy_to_clipboard(app.clipboard, screen.logs)) {
    set_status_message(app, StatusKind::Error, "Copy failed: " + failure->message());
    return;
  }
  set_status_text(app, StatusKind::Success, "Copied to clipboard");
}

void run_logs_screen_action(TuiApp& app, RunLogsScreen& screen, TuiAction action) {
  switch (action) {
    case TuiAction::Down:
      // The logs scroll by kRunLogsScrollStep rows per key, clamped in the same way as the other
      // scrolls.
      screen.scroll = scroll_down(screen.scroll, kRunLogsScrollStep);
      break;
    case TuiAction::Up:
      screen.scroll = scroll_up(screen.scroll, kRunLogsScrollStep);
      break;
    case TuiAction::Back: {
      ActionOutcome outcome;
      outcome.pop_screen = true;
      apply_action_outcome(app, std::move(outcome));
      break;
    }
    case TuiAction::CopyLogs:
      copy_logs(app, screen);
      break;
    default:
      break;
  }
}

void request_trigger(TuiApp& app) {
  std::optional<SyncTarget> target = selected_sync_target(app);
  // Without a sync target nothing happens and no status is set.
  if (!target) return;
  // A target without a kind or a sync status cannot be triggered; otherwise the confirmation popup
  // holds the Trigger task, ready to run.
  if (!target->kind || !target->status) {
    set_status_text(app, StatusKind::Warning, "Only available for syncable capabilities");
    return;
  }
  app.popup = ConfirmTriggerPopup{
      tasks::Trigger{*target->kind, std::move(target->worker_id), std::move(target->capability_key)}};
}

void request_pause_resume(TuiApp& app) {
  std::optional<SyncTarget> target = selected_sync_target(app);
  if (!target) return;
  // Pause or resume needs a Sync capability with a known status. The task is given !disabled, the
  // opposite of the capability's current state.
  if (target->kind != records::CapabilityType::Sync || !target->status) {
    set_status_text(app, StatusKind::Warning, "Only available for sync capabilities");
    return;
  }
  app.popup = ConfirmPauseResumePopup{tasks::PauseResume{records::CapabilityType::Sync, !target->status->disabled,
                                                         std::move(target->worker_id),
                                                         std::move(target->capability_key)}};
}

}  // namespace

void perform_tui_action(TuiApp& app, TuiAction action) {
  // Global actions return before the screen dispatch, so they act the same on every screen. The
  // remaining actions go to the back of app.screens, which must hold at least one screen.
  switch (action) {
    case TuiAction::Quit:
      app.should_quit = true;
      return;
    case TuiAction::ShowHelp:
      app.popup = HelpPopup{help_entries(app)};
      return;
    case TuiAction::ShowActivityLog:
      app.popup = ActivityLogPopup{};
      return;
    case TuiAction::RequestTrigger:
      request_trigger(app);
      return;
    case TuiAction::RequestPauseResume:
      request_pause_resume(app);
      return;
    default:
      break;
  }
  Screen& top = app.screens.back();
  if (auto* capability = std::get_if<CapabilityScreen>(&top)) {
    capability_screen_action(app, *capability, action);
  } else if (auto* logs = std::get_if<RunLogsScreen>(&top)) {
    run_logs_screen_action(app, *logs, action);
  } else {
    // Any screen that is neither a capability screen nor a run-logs screen is handled as the
    // workers screen.
    worker_screen_action(app, action);
  }
}

}  // namespace brv::workers_ui::app
