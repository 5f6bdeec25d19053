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

private:
  int fd_;
};

// The escape sequences themselves, for callers that manage the cursor.
inline constexpr const char* kHideCursor = "\x1b[?25l";
inline constexpr const char* kShowCursor = "\x1b[?25h";

}  // namespace brv::platform
