#include "workers_ui/session/run_tui.h"

#include <optional>
#include <utility>

#include "workers_ui/app/app.h"
#include "workers_ui/session/crash_hook.h"
#include "workers_ui/session/terminal_events.h"
#include "workers_ui/session/terminal_session.h"
#include "workers_ui/session/trace_hold.h"

namespace brv::workers_ui::session {
namespace {

// The part that runs with the crash hook in place: the terminal, the state,
// the loop, and the restore.
Status run_on_terminal(const TuiSessionIo& io, const api::ApiClient& client,
                       const std::function<TuiLoopHooks(tui::Terminal&)>& make_hooks) {
  BRV_TRY(TuiTerminal screen, enter_tui_terminal(io.input_fd, io.output_fd));
  app::TuiApp app = app::new_tui_app(client.base_url, io.env, io.clock);
  Status loop;
  {
    TerminalEvents events(client, io.clock, io.input_fd);
    const TuiLoopHooks hooks = make_hooks(screen.terminal);
    loop = run_tui_loop(app, events, hooks);
  }  // the running tasks end here, before the terminal is given back
  BRV_TRY_STATUS(restore_terminal(screen));
  return loop;
}

}  // namespace

Status run_tui(const TuiSessionIo& io, api::ApiClient client) { return run_tui_with(io, std::move(client), tui_screen_hooks); }

Status run_tui_with(const TuiSessionIo& io, api::ApiClient client,
                    const std::function<TuiLoopHooks(tui::Terminal&)>& hooks) {
  TraceHold held(io.output_fd, config::temp_directory(io.env));
  client.trace = held.tracer(client.trace, io.trace_colors);
  Status result;
  {
    TuiCrashHook crash_hook;
    result = run_on_terminal(io, client, hooks);
  }
  held.release();
  return result;
}

}  // namespace brv::workers_ui::session
