#pragma once

// The activity log popup: the finished background tasks, newest first, one
// line each (method, label, HTTP status, duration, age), with the error of
// the selected entry on the line below it.
//
//   MTD   ACTION                             STATUS   TIME  AGO
// ▸ ✓ GET   Load workers                          200  120ms   3s
//   ✗ POST  Trigger sync "orders"                 500   1.2s   1m
//         Failed to trigger sync (500 Internal Server Error ...

#include <cstddef>

#include "platform/clock.h"
#include "workers_ui/app/activity_entry.h"
#include "tui/frame.h"

namespace brv::workers_ui::ui {

// Draws the popup over the frame. `selected` is the selected entry (moved by
// the keys); `offset`, the first entry shown, is kept by the drawing: it is
// moved just enough to show the selected entry and written back. The popup
// lists H - 2 entries for an inside height of H (a header line above them,
// the selected entry's error line below), and the same count decides the
// offset, so the selected entry is always shown. Ages are counted up to `now`.
void draw_activity_log(tui::Frame& frame, const app::ActivityLog& log, std::size_t selected, std::size_t& offset,
                       platform::Clock::SteadyTime now);

}  // namespace brv::workers_ui::ui
