#pragma once

// The contents of the help popup: the keys of the current context, then the
// four entries common to every context ("L", "Esc", "q", "?").

#include <vector>

#include "workers_ui/app/popup.h"

namespace brv::workers_ui::app {

struct TuiApp;
struct WorkersScreen;
struct WorkerData;

// The worker list's own entries.
std::vector<HelpEntry> worker_list_help_entries();

// The detail pane's own entries; those of "v", "t", "p", "Esc" (clear run
// filter) and "↓ at end" only when they apply to the selected worker.
std::vector<HelpEntry> detail_help_entries(const WorkersScreen& screen, const WorkerData& data);

// The whole list for the top screen, common entries included.
std::vector<HelpEntry> help_entries(const TuiApp& app);

}  // namespace brv::workers_ui::app
