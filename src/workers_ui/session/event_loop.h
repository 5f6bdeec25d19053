#pragma once

// The terminal UI's event loop. Each turn: the status message expires three
// seconds after it was set, the frame is drawn, the queued tasks are started
// (a task whose key is in flight is dropped), then the loop waits for the
// first of a finished task, a key and the tick, and hands it on, followed by
// every other task that has finished by then. It ends when
// the state asks to quit, or with the error "draw frame".
//
//   TuiLoopHooks hooks{.draw = ..., .handle_key = ...};
//   BRV_TRY_STATUS(run_tui_loop(app, events, hooks));

#include <chrono>
#include <functional>

#include "error/result.h"
#include "platform/keys.h"
#include "workers_ui/app/app.h"
#include "workers_ui/session/tui_event.h"

namespace brv::workers_ui::session {

inline constexpr std::chrono::seconds kStatusLifetime{3};

// The two steps the loop leaves to the screens: drawing the whole frame from
// the state, and acting on a key. Every turn asks for a frame; `changed`
// says whether the state may show differently since the last one (a key,
// a task result that changes a row or a list, an expired status). A tick
// that changed nothing but the tick count and the refresh times leaves it
// false: the drawing then decides whether its last frame still stands
// (tui::Terminal::draw_if_changed).
struct TuiLoopHooks {
  std::function<Status(app::TuiApp&, bool changed)> draw;
  std::function<void(app::TuiApp&, const platform::Key&)> handle_key;
};

// Runs turns until app.should_quit is set after an event, or a draw fails
// (the I/O error "draw frame", the drawing's error as its source). The end
// of the terminal's input quits as the quit key would.
Status run_tui_loop(app::TuiApp& app, TuiEventSource& events, const TuiLoopHooks& hooks);

// Step 1 of a turn: removes the status message once at least three whole
// seconds have passed since it was set. Returns whether it removed one.
bool expire_status(app::TuiApp& app);

// Hands one event to the state: a finished task's activity entry (labelled
// tasks only) and result, a key to the key handling, a tick to the tick
// count and handle_tick; the end of input sets should_quit. Returns whether
// the state may now show differently (false for a tick and for a health
// word its row shows already).
bool dispatch_tui_event(app::TuiApp& app, TuiEvent event, const TuiLoopHooks& hooks);

}  // namespace brv::workers_ui::session
