/*
 * For the guard's life SIGINT and SIGQUIT are ignored, each prior action is saved, and the saved
 * actions come back at destruction; `prepare` tells a child which signals to reset.
 */
#include "platform/terminal_signals.h"

namespace brv::platform {
namespace {

constexpr int kTerminalSignals[] = {SIGINT, SIGQUIT};

// sa_handler means something only without SA_SIGINFO, so a siginfo handler is never taken for
// SIG_IGN.
bool action_ignores(const struct sigaction& action) {
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_IGN;
}

}  // namespace

TerminalSignalsAside::TerminalSignalsAside() {
  static_assert(sizeof kTerminalSignals / sizeof kTerminalSignals[0] == kCount);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int i = 0; i < kCount; ++i) {
    // A signal whose action could not be swapped is neither restored later nor reset for the
    // child.
    set_aside_[i] = ::sigaction(kTerminalSignals[i], &ignore, &saved_[i]) == 0;
  }
}

TerminalSignalsAside::~TerminalSignalsAside() {
  for (int i = 0; i < kCount; ++i) {
    if (set_aside_[i]) ::sigaction(kTerminalSignals[i], &saved_[i], nullptr);
  }
}

void TerminalSignalsAside::prepare(SpawnOptions& options) const {
  for (int i = 0; i < kCount; ++i) {
    if (set_aside_[i] && !action_ignores(saved_[i])) options.default_signals.push_back(kTerminalSignals[i]);
  }
}

}  // namespace brv::platform
