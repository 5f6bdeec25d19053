#pragma once

// The terminal as the UI holds it: raw mode on the input, the alternate
// screen and the drawing surface on the output (standard error). Entered
// in that order and given back in reverse; each step that fails names itself
// in an I/O error whose source is the system error.
//
//   BRV_TRY(TuiTerminal screen, enter_tui_terminal(stdin_fd, stderr_fd));
//   ... screen.terminal.draw(...) ...
//   BRV_TRY_STATUS(restore_terminal(screen));

#include "error/result.h"
#include "platform/raw_mode.h"
#include "tui/terminal.h"

namespace brv::workers_ui::session {

struct TuiTerminal {
  platform::RawModeGuard raw_mode;
  platform::AlternateScreenGuard alternate_screen;
  tui::Terminal terminal;
};

// Raw mode ("enable raw mode"), the alternate screen ("enter alternate
// screen"; raw mode is left again) and a full-screen terminal object over
// `output_fd` ("create terminal"; the alternate screen and raw mode are
// left again).
Result<TuiTerminal> enter_tui_terminal(int input_fd, int output_fd);

// Leaves raw mode ("disable raw mode"), the alternate screen ("leave
// alternate screen") and shows the cursor ("show cursor"). Every step is
// tried even after one failed, so as much of the terminal as possible comes
// back; the first failure is returned.
Status restore_terminal(TuiTerminal& screen);

}  // namespace brv::workers_ui::session
