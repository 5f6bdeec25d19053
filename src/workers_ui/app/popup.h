#pragma once

// The one popup drawn over the top screen, if any.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "workers_ui/tasks/tui_task.h"

namespace brv::workers_ui::app {

// "y" queues the held task.
struct ConfirmTriggerPopup {
  tasks::Trigger task;
};
struct ConfirmPauseResumePopup {
  tasks::PauseResume task;
};

// Any key closes it.
struct ErrorPopup {
  std::string message;
  std::optional<std::string> hint;
};

// One line of the help popup.
struct HelpEntry {
  std::string_view key;  // as shown, e.g. "↑/↓ or j/k"
  std::string_view description;
};
struct HelpPopup {
  std::vector<HelpEntry> entries;
};

struct ActivityLogPopup {
  std::size_t selected = 0;  // the selected entry
  std::size_t scroll = 0;    // the first entry shown; the drawing writes it back
};

using Popup = std::variant<ConfirmTriggerPopup, ConfirmPauseResumePopup, ErrorPopup, HelpPopup, ActivityLogPopup>;

}  // namespace brv::workers_ui::app
