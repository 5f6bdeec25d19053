#pragma once

// How the result of a finished background task changes the state. No
// failure stops the UI: each ends up as a load state, a status message, the
// error popup or the run-logs text.
//
//   result                    on failure
//   WorkersLoaded             Error popup (message, hint) and the worker screen's load_error
//   CapabilitiesLoaded, SyncStatusLoaded, RunsLoaded, SecretsLoaded
//                             the list's load state when nothing was loaded yet,
//                             else "Refresh failed: Failed to load ...: <message>"
//   RunLogsLoaded             "Failed to load logs: <message>" as the log text
//   Triggered                 "Trigger failed: <message>"
//   PausedOrResumed           "Pause sync failed: <message>", "Resume ai_connector failed: ..."
//
// Results for a worker without a detail state, and logs of a run no longer
// shown, are dropped (a failure for such a worker still sets the status).

#include <optional>

#include "workers_ui/app/action_outcome.h"
#include "workers_ui/app/app.h"
#include "workers_ui/app/screens.h"
#include "workers_ui/app/worker_data.h"
#include "workers_ui/tasks/task_result.h"

namespace brv::workers_ui::app {

// Applies one result. Worker-data results go through the worker screen
// into an outcome, which is then applied; when that outcome queued health
// reads (a non-empty worker list arrived) and the worker screen is on top,
// the selected worker's detail state is created and loaded if missing.
void apply_task_result(TuiApp& app, tasks::TuiTaskResult result);

// Whether applying `result` may change what a frame of the state shows:
// false for a health word that its worker's row shows already, for a worker
// no longer listed, or for a row the last frame did not show
// (WorkerData::rows_shown); true for every other result.
bool result_changes_screen(const TuiApp& app, const tasks::TuiTaskResult& result);

// Applies a worker-data result to the worker screen and the worker data,
// filling `outcome`; gives the result back when it is of another kind
// (RunLogsLoaded, Triggered, PausedOrResumed).
std::optional<tasks::TuiTaskResult> apply_worker_screen_result(WorkersScreen& screen, WorkerData& data,
                                                               tasks::TuiTaskResult result, ActionOutcome& outcome,
                                                               SteadyTime now);

// The same without the worker screen's load flags.
std::optional<tasks::TuiTaskResult> apply_worker_result(WorkerData& data, tasks::TuiTaskResult result,
                                                        ActionOutcome& outcome, SteadyTime now);

}  // namespace brv::workers_ui::app
