#pragma once

// Gives the terminal back before a crash is reported. While a hook is
// alive, a crash anywhere in the process (an uncaught exception reaching
// std::terminate, abort, or a fault signal: SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) first leaves raw mode and the alternate screen and shows the
// cursor again, ignoring failures, and then goes on to the handler that was
// there before, whose report lands on the normal screen. SIGINT, SIGTERM,
// SIGHUP and SIGQUIT are the raw-mode guards' own (platform/raw_mode.h).
//
// Ending the hook puts the previous handlers back. One hook at a time.

namespace brv::workers_ui::session {

class TuiCrashHook {
public:
  TuiCrashHook();
  ~TuiCrashHook();
  TuiCrashHook(const TuiCrashHook&) = delete;
  TuiCrashHook& operator=(const TuiCrashHook&) = delete;

private:
  bool installed_ = false;
};

}  // namespace brv::workers_ui::session
