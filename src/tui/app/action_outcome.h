#pragma once

// The combined effect of a key action or an applied task result, made in one
// step by apply_action_outcome (tui/app/app.h). An empty outcome changes nothing.

#include <optional>
#include <vector>

#include "tui/app/popup.h"
#include "tui/app/status.h"
#include "tui/tasks/tui_task.h"

namespace brv::tui::app {

struct ActionOutcome {
  std::vector<tasks::TuiTask> tasks;  // queued in this order
  std::optional<StatusMessage> status;
  std::optional<Popup> popup;
  bool pop_screen = false;
  bool quit = false;
};

}  // namespace brv::tui::app
