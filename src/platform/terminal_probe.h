#pragma once

#include "platform/tty.h"

namespace brv::platform {

// Answers whether a file descriptor is a terminal. Commands take a probe so
// tests can decide what counts as interactive.
class TerminalProbe {
public:
  virtual ~TerminalProbe() = default;
  virtual bool is_terminal(int fd) const = 0;
};

// The probe that asks the operating system (isatty).
const TerminalProbe& system_terminal_probe();

// A probe with fixed answers for standard input, output and error; every
// other descriptor is not a terminal.
class FixedTerminalProbe final : public TerminalProbe {
public:
  FixedTerminalProbe(bool stdin_tty, bool stdout_tty, bool stderr_tty)
      : stdin_(stdin_tty), stdout_(stdout_tty), stderr_(stderr_tty) {}
  bool is_terminal(int fd) const override {
    return (fd == 0 && stdin_) || (fd == 1 && stdout_) || (fd == 2 && stderr_);
  }

private:
  bool stdin_, stdout_, stderr_;
};

// Interactive means standard input and standard error are both terminals;
// standard output plays no part.
bool stdin_and_stderr_are_terminals(const TerminalProbe& probe = system_terminal_probe());

}  // namespace brv::platform
