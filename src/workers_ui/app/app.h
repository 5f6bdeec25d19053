#pragma once

// The terminal UI's application state: everything it shows, owned by the
// event loop and changed only on its thread, by key actions, by the results
// of background tasks (workers_ui/app/task_results.h) and by the tick
// (workers_ui/app/tick.h). Nothing here waits for the network: whatever needs data
// goes on `task_queue` as a TuiTask, which the loop starts.
//
//   TuiApp app = new_tui_app(session.base_url, env, clock);  // queues LoadWorkers
//   apply_task_result(app, std::move(completion.result));
//   handle_tick(app);

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/env.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "workers_ui/app/activity_entry.h"
#include "workers_ui/app/action_outcome.h"
#include "workers_ui/app/popup.h"
#include "workers_ui/app/screens.h"
#include "workers_ui/app/status.h"
#include "workers_ui/app/worker_data.h"
#include "workers_ui/tasks/tui_task.h"

namespace brv::workers_ui::app {

struct TuiApp {
  // Never empty; the bottom entry is the worker screen, the top one is shown.
  std::vector<Screen> screens;
  ActivityLog activity_log;  // newest first, at most 100
  std::string base_url;      // the internal API base URL the client uses
  std::vector<tasks::TuiTask> task_queue;  // emptied by the loop before every wait
  std::optional<StatusMessage> status;
  WorkerData worker_data;
  std::optional<Popup> popup;
  std::uint64_t tick_count = 0;  // incremented by the loop before handle_tick
  bool should_quit = false;
  // NO_COLOR is set (to any valid Unicode value, the empty one included): the
  // frame drawing resets every cell's colours; the modifiers stay.
  bool no_color = false;
  // Where "c" on the run-logs screen copies the logs: the PATH, displays and
  // terminal (standard error, where the UI draws) read at start.
  platform::ClipboardSetup clipboard;
  // The monotonic time source of every instant in the state; outlives it.
  const platform::Clock* clock = nullptr;

  SteadyTime now() const { return clock->steady_now(); }
};

// The initial state: one worker screen (loading), one LoadWorkers task
// queued, nothing else.
TuiApp new_tui_app(std::string base_url, const config::Env& env, const platform::Clock& clock);

// The worker screen at the bottom of the stack.
WorkersScreen& worker_screen(TuiApp& app);
const WorkersScreen& worker_screen(const TuiApp& app);

// Applies an outcome in this order: its tasks are queued; its popup replaces
// the open one; its status replaces the status; the top screen is popped
// when asked and more than one is stacked; `quit` sets should_quit.
void apply_action_outcome(TuiApp& app, ActionOutcome outcome);

// Sets the status message: the text made one line, the kind, now.
void set_status_text(TuiApp& app, StatusKind kind, std::string_view text);
void set_status_message(TuiApp& app, StatusKind kind, std::string text);

// Adds the activity entry of a finished task, at now, in front of the log;
// the oldest one beyond 100 is dropped.
void push_activity_entry(TuiApp& app, std::string label, std::string_view method, std::optional<std::string> error,
                         std::optional<std::uint16_t> status, std::chrono::nanoseconds elapsed);

}  // namespace brv::workers_ui::app
