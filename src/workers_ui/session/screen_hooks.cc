/*
 * Connects the event loop's two hooks to the real screen: frames go to ui::draw_tui_frame, keys to
 * app::handle_key_event.
 */
#include "workers_ui/app/key_handling.h"
#include "workers_ui/session/run_tui.h"
#include "workers_ui/ui/draw_frame.h"

namespace brv::workers_ui::session {

TuiLoopHooks tui_screen_hooks(tui::Terminal& terminal) {
  TuiLoopHooks hooks;
  // Holds `terminal` by reference, so the terminal must outlive the hooks.
  hooks.draw = [&terminal](app::TuiApp& app, bool changed) { return ui::draw_tui_frame(terminal, app, changed); };
  hooks.handle_key = [](app::TuiApp& app, const platform::Key& key) { app::handle_key_event(app, key); };
  return hooks;
}

}  // namespace brv::workers_ui::session
