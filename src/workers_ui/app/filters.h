#pragma once

// The list filters of the worker list and of a worker's runs: an item passes
// when its lower-cased name (full Unicode lower-casing) contains the
// lower-cased filter; no filter, or an empty one, keeps everything. Only the
// name is looked at, never an ID. The selections of the worker list and of
// the run table are indices into these results.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "records/workers/run.h"
#include "workers_ui/app/worker_data.h"

namespace brv::workers_ui::app {

// The indices of the rows whose worker name passes, in row order.
std::vector<std::size_t> filter_worker_rows(const std::vector<WorkerRow>& rows,
                                            const std::optional<std::string>& filter);

// The runs whose name passes, in order; none when the runs are not loaded
// (`runs` null).
std::vector<const records::Run*> filter_runs(const std::vector<records::Run>* runs,
                                             const std::optional<std::string>& filter);

// Leaves filtering: no filter text, not editing.
void clear_list_filter(std::optional<std::string>& filter, bool& editing);

}  // namespace brv::workers_ui::app
