#pragma once

#include <csignal>

#include "platform/spawn.h"

namespace brv::platform {

// While a child that shares the terminal runs in the foreground (a dev
// shell, an editor, a pager), Ctrl+C and Ctrl+\ reach the child and this
// process alike. For the guard's lifetime SIGINT and SIGQUIT are ignored
// here, so the program outlives the child, waits for it and reports its exit
// itself; the actions in place before come back when the guard ends.
//
// Create the guard before the child starts and pass the child's options
// through `prepare`: the child then starts with both signals as the program
// had them (at their default action, or ignored when they already were).
class TerminalSignalsAside {
public:
  TerminalSignalsAside();
  ~TerminalSignalsAside();
  TerminalSignalsAside(const TerminalSignalsAside&) = delete;
  TerminalSignalsAside& operator=(const TerminalSignalsAside&) = delete;

  // Adds to `options` the set-aside signals that were not ignored before.
  void prepare(SpawnOptions& options) const;

private:
  static constexpr int kCount = 2;
  struct sigaction saved_[kCount] {};
  bool set_aside_[kCount] = {};
};

}  // namespace brv::platform
