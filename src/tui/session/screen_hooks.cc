#include "tui/session/run_tui.h"

// TODO(tuiloop): bind draw_tui_frame (tui/ui/draw_frame.h) and
// handle_key_event (tui/app/key_handling.h) once they are in the tree. Until
// then a blank frame is drawn and only q, Esc and Ctrl+C act (they quit).

namespace brv::tui::session {

TuiLoopHooks tui_screen_hooks(Terminal& terminal) {
  TuiLoopHooks hooks;
  hooks.draw = [&terminal](app::TuiApp&) { return terminal.draw([](Frame&) {}); };
  hooks.handle_key = [](app::TuiApp& app, const platform::Key& key) {
    if (key.is_ctrl('c') || key.code == platform::KeyCode::Esc ||
        (key.code == platform::KeyCode::Char && key.ch == U'q' && !key.ctrl)) {
      app.should_quit = true;
    }
  };
  return hooks;
}

}  // namespace brv::tui::session
