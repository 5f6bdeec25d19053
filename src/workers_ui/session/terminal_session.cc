/*
 * Enters and gives back the UI's terminal as one unit. Each platform step is taken in order, a
 * failed step undoes the earlier ones in reverse, and every failure is rewrapped by step_error
 * under its step's name.
 */
#include "workers_ui/session/terminal_session.h"

#include <utility>

namespace brv::workers_ui::session {
namespace {

// The platform layer's error under the step's own name, its system error
// kept as the source.
CliError step_error(const char* step, const CliError& error) {
  error::SourcePtr source = error.source_ptr();
  // A platform error without a source of its own passes its message on as the source, so the
  // detail is not lost.
  if (!source) source = error::ErrorSource::make(error.message());
  return CliError::io(step, std::move(source));
}

}  // namespace

Result<TuiTerminal> enter_tui_terminal(int input_fd, int output_fd) {
  Result<platform::RawModeGuard> raw = platform::RawModeGuard::enter(input_fd);
  if (!raw) return step_error("enable raw mode", raw.error());
  Result<platform::AlternateScreenGuard> screen = platform::AlternateScreenGuard::enter(output_fd);
  if (!screen) {
    (void)raw->leave();
    return step_error("enter alternate screen", screen.error());
  }
  Result<tui::Terminal> terminal = tui::Terminal::create(output_fd);
  if (!terminal) {
    (void)screen->leave();
    (void)raw->leave();
    return step_error("create terminal", terminal.error());
  }
  return TuiTerminal{std::move(*raw), std::move(*screen), std::move(*terminal)};
}

Status restore_terminal(TuiTerminal& screen) {
  std::optional<CliError> first;
  // The later steps set `first` only while nothing has failed yet, so the earliest failure is the
  // one returned.
  if (Status left = screen.raw_mode.leave(); !left) first = step_error("disable raw mode", left.error());
  if (Status left = screen.alternate_screen.leave(); !left && !first) {
    first = step_error("leave alternate screen", left.error());
  }
  if (Status shown = screen.terminal.show_cursor(); !shown && !first) first = step_error("show cursor", shown.error());
  if (first) return std::move(*first);
  return {};
}

}  // namespace brv::workers_ui::session
