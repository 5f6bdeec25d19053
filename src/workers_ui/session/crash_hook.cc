#include "workers_ui/session/crash_hook.h"

#include <atomic>
#include <csignal>
#include <exception>

#include "platform/raw_mode.h"

namespace brv::workers_ui::session {
namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kCrashSignalCount = sizeof kCrashSignals / sizeof kCrashSignals[0];

// A signal handler and std::terminate reach no object, so what they need to
// go on to the previous handlers lives here, written only while the hook is
// being installed or removed.
std::atomic<bool> g_active{false};
std::terminate_handler g_previous_terminate = nullptr;
struct sigaction g_previous_actions[kCrashSignalCount];

void on_crash_signal(int sig) {
  platform::restore_terminal_now();
  // The previous disposition handles the signal: re-raised now, it is
  // delivered when this handler returns (a fault re-occurs at once).
  for (int i = 0; i < kCrashSignalCount; ++i) {
    if (kCrashSignals[i] != sig) continue;
    struct sigaction previous = g_previous_actions[i];
    // An ignored fault would only come back: the default ends the process.
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
    ::sigaction(sig, &previous, nullptr);
  }
  ::raise(sig);
}

[[noreturn]] void on_terminate() {
  platform::restore_terminal_now();
  std::terminate_handler previous = g_previous_terminate;
  if (previous != nullptr) previous();
  std::abort();
}

}  // namespace

TuiCrashHook::TuiCrashHook() {
  bool expected = false;
  if (!g_active.compare_exchange_strong(expected, true)) return;  // an outer hook already guards
  installed_ = true;
  for (int i = 0; i < kCrashSignalCount; ++i) {
    struct sigaction action {};
    action.sa_handler = on_crash_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(kCrashSignals[i], &action, &g_previous_actions[i]);
  }
  g_previous_terminate = std::set_terminate(on_terminate);
}

TuiCrashHook::~TuiCrashHook() {
  if (!installed_) return;
  std::set_terminate(g_previous_terminate);
  for (int i = 0; i < kCrashSignalCount; ++i) ::sigaction(kCrashSignals[i], &g_previous_actions[i], nullptr);
  g_active.store(false);
}

}  // namespace brv::workers_ui::session
