#pragma once

// The terminal UI over the workers of one workspace, from the moment its
// client is ready: the crash hook, the terminal (raw mode, alternate screen,
// drawing on the output descriptor), the state, the event loop, and the way
// back. The terminal is restored on every way out of the loop; quitting
// drops the running requests at once, their results never applied. The
// --verbose trace of the requests is held while the UI owns the terminal and
// written after it is restored.
//
// The interactive check and the sign-in come before, in the workers command.

#include <functional>

#include "api/api_client.h"
#include "config/env.h"
#include "error/result.h"
#include "output/color_stream.h"
#include "platform/clock.h"
#include "workers_ui/session/event_loop.h"
#include "tui/terminal.h"

namespace brv::workers_ui::session {

struct TuiSessionIo {
  int input_fd;   // keys; put into raw mode
  int output_fd;  // the screen (standard error)
  const config::Env& env;
  platform::Clock& clock;
  // How standard error takes the colours of the trace.
  output::ColorKind trace_colors = output::ColorKind::Strip;
};

// The hooks that draw the frame on `terminal` and act on keys.
TuiLoopHooks tui_screen_hooks(tui::Terminal& terminal);

// Runs the UI until it quits (success) or a frame cannot be drawn ("draw
// frame"). Errors of entering the terminal end it before the loop; an error
// of restoring the terminal wins over the loop's result.
Status run_tui(const TuiSessionIo& io, api::ApiClient client);

// As run_tui, with the hooks made by `hooks` for the terminal.
Status run_tui_with(const TuiSessionIo& io, api::ApiClient client,
                    const std::function<TuiLoopHooks(tui::Terminal&)>& hooks);

}  // namespace brv::workers_ui::session
