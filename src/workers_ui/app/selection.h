#pragma once

// The selected worker of the worker screen, and the creation of its detail
// state. The selected worker is the row at `selected` among the rows the
// worker filter keeps, when that index is inside them.

#include <optional>
#include <string>

#include "workers_ui/app/action_outcome.h"
#include "workers_ui/app/screens.h"
#include "workers_ui/app/worker_data.h"

namespace brv::workers_ui::app {

// The selected row, or null.
const WorkerRow* selected_worker_row(const WorkersScreen& screen, const WorkerData& data);

// The selected worker's ID, or none.
std::optional<std::string> selected_worker_id(const WorkersScreen& screen, const WorkerData& data);

// The detail state stored under the selected worker's ID, or null when no
// worker is selected or none is stored.
const WorkerDetail* selected_worker_detail(const WorkersScreen& screen, const WorkerData& data);
WorkerDetail* selected_worker_detail(const WorkersScreen& screen, WorkerData& data);

// Creates the selected worker's detail state when there is none (holding a
// copy of its Worker record) and appends its first loads to `outcome`:
// LoadCapabilities, LoadSyncStatus, LoadRuns (first page), LoadSecrets. An
// existing detail state is left as it is.
void ensure_worker_detail(const WorkersScreen& screen, WorkerData& data, ActionOutcome& outcome);

}  // namespace brv::workers_ui::app
