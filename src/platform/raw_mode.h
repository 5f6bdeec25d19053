#pragma once

#include <termios.h>

#include "error/result.h"

namespace brv::platform {

// Puts the terminal on `fd` into raw mode for the guard's lifetime: no echo,
// no line buffering, no signal keys (Ctrl-C arrives as a key), no flow
// control; output processing stays on. The saved mode comes back when the
// guard ends, at process exit, and when SIGINT, SIGTERM, SIGHUP or SIGQUIT
// arrives (the handler restores the terminal, then re-raises the signal with
// its previous disposition). One guard may be active at a time.
class RawModeGuard {
public:
  // Fails with the system error of tcgetattr/tcsetattr (e.g. not a terminal)
  // as an I/O error "Failed to enable raw mode".
  static Result<RawModeGuard> enter(int fd);

  RawModeGuard(RawModeGuard&& other) noexcept;
  RawModeGuard& operator=(RawModeGuard&&) = delete;
  RawModeGuard(const RawModeGuard&) = delete;
  ~RawModeGuard();

  int fd() const { return fd_; }

  // Restores the saved mode now, reporting a failure of tcsetattr as an I/O
  // error "Failed to disable raw mode"; the guard is spent either way.
  Status leave();

private:
  RawModeGuard(int fd, const termios& saved) : fd_(fd), saved_(saved) {}
  int fd_;
  termios saved_;
};

// Hides the text cursor on `fd` for the guard's lifetime; it is shown again
// when the guard ends, at process exit and on the signals above.
class HiddenCursorGuard {
public:
  explicit HiddenCursorGuard(int fd);
  HiddenCursorGuard(const HiddenCursorGuard&) = delete;
  HiddenCursorGuard& operator=(const HiddenCursorGuard&) = delete;
  ~HiddenCursorGuard();

  // Shows the cursor now, reporting a failed write as an I/O error "Failed
  // to show the cursor"; the guard is spent either way.
  Status show();

private:
  int fd_;
};

// Switches the terminal on `fd` to its alternate screen for the guard's
// lifetime; the normal screen comes back when the guard ends, at process
// exit and on the signals above (before the cursor is shown again).
class AlternateScreenGuard {
public:
  // Fails with the system error of the write as an I/O error "Failed to
  // enter the alternate screen". One guard may be active at a time.
  static Result<AlternateScreenGuard> enter(int fd);

  AlternateScreenGuard(AlternateScreenGuard&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  AlternateScreenGuard& operator=(AlternateScreenGuard&&) = delete;
  AlternateScreenGuard(const AlternateScreenGuard&) = delete;
  ~AlternateScreenGuard();

  // Leaves the alternate screen now, reporting a failed write as an I/O
  // error "Failed to leave the alternate screen"; the guard is spent either way.
  Status leave();

private:
  explicit AlternateScreenGuard(int fd) : fd_(fd) {}
  int fd_;
};

// Undoes now whatever the guards above hold (raw mode, the alternate screen,
// the hidden cursor), ignoring failures; the guards then find nothing left
// to undo. Async-signal-safe: for crash handlers.
void restore_terminal_now();

// The escape sequences themselves, for callers that manage the cursor.
inline constexpr const char* kHideCursor = "\x1b[?25l";
inline constexpr const char* kShowCursor = "\x1b[?25h";
inline constexpr const char* kEnterAlternateScreen = "\x1b[?1049h";
inline constexpr const char* kLeaveAlternateScreen = "\x1b[?1049l";

}  // namespace brv::platform
