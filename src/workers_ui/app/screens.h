#pragma once

// The screens of the terminal UI's stack. The worker screen is always the
// bottom entry; capability and run-logs screens are pushed over it.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/clock.h"
#include "records/workers/run.h"
#include "tui/log_lines.h"

namespace brv::workers_ui::app {

enum class WorkersFocus : std::uint8_t { List, Detail };

// The worker list with the detail pane of the selected worker.
struct WorkersScreen {
  std::optional<std::string> load_error;  // of the last failed worker-list load
  std::optional<std::string> filter;
  bool filter_editing = false;
  std::size_t selected = 0;  // index into the rows the filter keeps
  WorkersFocus focus = WorkersFocus::List;
  bool narrow = false;   // written by the drawing: under 100 columns
  bool loading = true;   // a worker-list load is outstanding
};

// One capability of one worker.
struct CapabilityScreen {
  std::string worker_id;
  std::string capability_key;
  std::string base_url;  // a copy of the app's, for links
  std::uint16_t scroll = 0;
};

// The log text of one run, refreshed every two seconds while on top.
struct RunLogsScreen {
  records::Run run;
  std::string logs;  // the last log text, or the failure text
  std::optional<platform::Clock::SteadyTime> fetched_at;  // last refresh the tick queued
  std::uint16_t scroll = 0;
  bool loading = true;  // until the first result for this run
  // The display lines of `logs` at the width last drawn, kept by the drawing
  // so that a long log is cut once per text and width, not on every frame.
  mutable tui::LogLines display_lines{};
};

using Screen = std::variant<WorkersScreen, CapabilityScreen, RunLogsScreen>;

}  // namespace brv::workers_ui::app
