#pragma once

// One frame of the terminal UI, drawn from the application state: the top
// screen, at most one popup over it and the status toast over everything;
// an error popup takes the whole frame instead.

#include "error/result.h"
#include "workers_ui/app/app.h"
#include "tui/frame.h"
#include "tui/terminal.h"

namespace brv::workers_ui::ui {

// Draws one frame on the terminal with draw_tui; with `no_color` set every
// cell then loses its foreground and background colours (bold and dim
// stay). Fails with the terminal's I/O error. With `changed` false (the
// state shows as it did at the last frame) the frame is drawn only when the
// terminal says it could differ: a new size, or an animated last frame.
Status draw_tui_frame(tui::Terminal& terminal, app::TuiApp& app, bool changed = true);

// Paints the frame. Writes back only the worker screen's `narrow` flag (the
// frame is under 100 columns wide), the scroll offsets of the detail tables
// and the activity log popup's scroll offset.
void draw_tui(tui::Frame& frame, app::TuiApp& app);

}  // namespace brv::workers_ui::ui
