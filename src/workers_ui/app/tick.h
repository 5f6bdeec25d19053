#pragma once

// What the 100 ms tick refreshes. Nothing while a popup is open; otherwise,
// by the top screen:
//   worker screen      every 5 s the health of every row; with the focus on
//                      the detail pane and its Overview tab, every 2 s the
//                      selected worker's sync status and first page of runs
//   capability screen  every 2 s the worker's sync status and runs
//   run-logs screen    every 2 s the run's logs, once the first load is back
// A refresh whose previous request is still running is dropped by the loop.

#include "workers_ui/app/action_outcome.h"
#include "workers_ui/app/app.h"
#include "workers_ui/app/screens.h"
#include "workers_ui/app/worker_data.h"

namespace brv::workers_ui::app {

inline constexpr std::chrono::seconds kHealthSweepInterval{5};
inline constexpr std::chrono::seconds kRefreshInterval{2};

// Called by the loop on every tick, after it incremented tick_count.
void handle_tick(TuiApp& app);

// The worker screen's part: the health sweep and the detail refresh.
void tick_worker_screen(const WorkersScreen& screen, WorkerData& data, ActionOutcome& outcome, SteadyTime now);

}  // namespace brv::workers_ui::app
