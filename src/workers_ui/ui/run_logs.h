#pragma once

// The run-logs screen: a header describing one run of a worker (ID, name,
// actor, exit code, the platform's error message, start and end) above the
// run's log text, in one view over the whole frame that the keys scroll.
// Log lines longer than the inside width are cut into pieces of at most that
// many bytes; the pieces are kept with the screen and cut again only when the
// log text or the width changes.

#include "workers_ui/app/app.h"
#include "tui/frame.h"

namespace brv::workers_ui::ui {

// Draws the run-logs screen on top of the stack over the whole frame. Does
// nothing when the top screen is another one.
void draw_run_logs_screen(tui::Frame& frame, const app::TuiApp& app);

}  // namespace brv::workers_ui::ui
