#pragma once

// The combined effect of a key action or an applied task result, made in one
// step by apply_action_outcome (workers_ui/app/app.h). An empty outcome changes nothing.

#include <optional>
#include <vector>

#include "workers_ui/app/popup.h"
#include "workers_ui/app/status.h"
#include "workers_ui/tasks/tui_task.h"

namespace brv::workers_ui::app {

struct ActionOutcome {
  std::vector<tasks::TuiTask> tasks;  // queued in this order
  std::optional<StatusMessage> status;
  std::optional<Popup> popup;
  bool pop_screen = false;
  bool quit = false;
};

}  // namespace brv::workers_ui::app
