#pragma once

// What a screen key asks for, and how it changes the state. Actions never
// wait for the network: whatever needs data is queued as tasks on the state,
// which the event loop starts after the key was handled. An action that does
// not apply to the top screen, or whose target is missing, does nothing.
//
//   perform_tui_action(app, TuiAction::Down);  // may queue the next worker's loads

#include <cstdint>

namespace brv::workers_ui::app {

struct TuiApp;

enum class TuiAction : std::uint8_t {
  Quit,                // "q"
  Down,                // Down, "j"
  Up,                  // Up, "k"
  Open,                // Enter
  Back,                // Esc
  ToggleFocus,         // Tab, Shift+Tab
  Right,               // Right, "l"
  Left,                // Left, "h"
  Refresh,             // "r"
  Filter,              // "/"
  ShowHelp,            // "?"
  ShowActivityLog,     // "L"
  RequestTrigger,      // "t"
  RequestPauseResume,  // "p"
  ViewRuns,            // "v"
  CopyLogs,            // "c"
};

// The run-logs and capability scroll offsets stop here.
inline constexpr std::uint16_t kMaxScroll = 65535;
// Lines moved by one Down or Up on the run-logs screen.
inline constexpr std::uint16_t kRunLogsScrollStep = 3;

void perform_tui_action(TuiApp& app, TuiAction action);

}  // namespace brv::workers_ui::app
