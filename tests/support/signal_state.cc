/*
 * Captures, compares and restores the actions of a fixed list of signals and the calling thread's
 * signal mask, and fails tests that change them. capture() reads each action with sigaction and
 * the mask with pthread_sigmask without changing them. changes_since compares two captures index
 * by index, which relies on both walking kWatchedSignals in the same order. The listener captures
 * at suite and test start, checks at their ends and restores after a reported change.
 * reset_signal_state_for_tests sets the starting state itself.
 */
#include "support/signal_state.h"

#include <pthread.h>

#include <optional>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace brv::testing {
namespace {

// The signals brv or a helper of the tests handles, ignores or sets aside,
// the fault signals a crash hook takes over, and those a child inherits
// ignored to its harm.
constexpr int kWatchedSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGABRT, SIGBUS,  SIGFPE,
                                   SIGSEGV, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGCHLD,
                                   SIGTSTP, SIGTTIN, SIGTTOU, SIGXFSZ, SIGWINCH};

// The flag the C library adds to every action it installs (the kernel's
// SA_RESTORER): an action put back through sigaction carries it even when
// the one read first did not.
constexpr unsigned long kRestorerFlag = 0x04000000;

// The handler of `action` as one pointer, whichever member holds it.
const void* signal_state_handler(const struct sigaction& action) {
  // With SA_SIGINFO the handler lives in sa_sigaction, otherwise in sa_handler.
  if (action.sa_flags & SA_SIGINFO) return reinterpret_cast<const void*>(action.sa_sigaction);
  return reinterpret_cast<const void*>(action.sa_handler);
}

bool signal_state_runs_handler(const struct sigaction& action) {
  // SIG_DFL and SIG_IGN run no function of the process.
  return (action.sa_flags & SA_SIGINFO) || (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
}

bool same_signal_sets(const sigset_t& a, const sigset_t& b) {
  // Compares membership signal by signal rather than the bytes of sigset_t, whose layout this code
  // does not rely on.
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sigismember(&a, sig) != sigismember(&b, sig)) return false;
  }
  return true;
}

bool same_signal_actions(const struct sigaction& a, const struct sigaction& b) {
  if (signal_state_handler(a) != signal_state_handler(b)) return false;
  if (!signal_state_runs_handler(a)) return true;  // flags and mask mean nothing then
  const unsigned long a_flags = static_cast<unsigned long>(a.sa_flags) & ~kRestorerFlag;
  const unsigned long b_flags = static_cast<unsigned long>(b.sa_flags) & ~kRestorerFlag;
  return a_flags == b_flags && same_signal_sets(a.sa_mask, b.sa_mask);
}

std::string signal_state_name(int sig) {
  // SIGINT gives "INT", printed as "SIGINT". A number with no name prints as "signal N".
  const char* abbrev = ::sigabbrev_np(sig);
  return abbrev == nullptr ? fmt::format("signal {}", sig) : fmt::format("SIG{}", abbrev);
}

std::string describe_signal_action(const struct sigaction& action) {
  // Gives "ignored", "the default action", or a handler address with its flags, the restorer flag
  // masked out.
  if (!signal_state_runs_handler(action)) return action.sa_handler == SIG_IGN ? "ignored" : "the default action";
  return fmt::format("a handler at {} (flags {:#x})", signal_state_handler(action),
                     static_cast<unsigned long>(action.sa_flags) & ~kRestorerFlag);
}

class SignalStateListener : public ::testing::EmptyTestEventListener {
  // OnTestSuiteStart runs before the suite's set-up and OnTestSuiteEnd after its tear-down. Tests
  // are restored one by one, so the suite check catches only set-up and tear-down.
  void OnTestSuiteStart(const ::testing::TestSuite&) override { suite_start_ = SignalState::capture(); }
  void OnTestStart(const ::testing::TestInfo&) override { test_start_ = SignalState::capture(); }
  void OnTestEnd(const ::testing::TestInfo&) override { check_since(test_start_, "this test"); }
  void OnTestSuiteEnd(const ::testing::TestSuite&) override {
    check_since(suite_start_, "the set-up or tear-down of this test suite");
  }

  static void check_since(const std::optional<SignalState>& start, const char* who) {
    // Nothing was captured yet, so there is nothing to compare.
    if (!start) return;
    const std::vector<std::string> changes = SignalState::capture().changes_since(*start);
    if (changes.empty()) return;
    std::string text;
    for (const std::string& change : changes) text += "\n  " + change;
    ADD_FAILURE() << who << " left the process's signal state changed (put back for what runs next):" << text;
    // Puts back the starting state so that the next test starts from it rather than from this
    // one's leftovers.
    start->restore();
  }

  // Optional because SignalState has no public constructor; only capture() makes one.
  std::optional<SignalState> suite_start_;
  std::optional<SignalState> test_start_;
};

}  // namespace

SignalState SignalState::capture() {
  SignalState state;
  for (int sig : kWatchedSignals) {
    Action entry;
    entry.signal = sig;
    // Emptied first so the mask is defined even if sigaction fails.
    sigemptyset(&entry.action.sa_mask);
    ::sigaction(sig, nullptr, &entry.action);
    state.actions_.push_back(entry);
  }
  sigemptyset(&state.mask_);
  ::pthread_sigmask(SIG_SETMASK, nullptr, &state.mask_);
  return state;
}

std::vector<std::string> SignalState::changes_since(const SignalState& before) const {
  std::vector<std::string> changes;
  // Bounded by both sizes, though captures made here always have the same length.
  for (std::size_t i = 0; i < actions_.size() && i < before.actions_.size(); ++i) {
    const struct sigaction& now = actions_[i].action;
    const struct sigaction& then = before.actions_[i].action;
    if (same_signal_actions(now, then)) continue;
    changes.push_back(fmt::format("{}: {}, was {}", signal_state_name(actions_[i].signal),
                                  describe_signal_action(now), describe_signal_action(then)));
  }
  // The mask is compared over every signal, not only the watched ones.
  for (int sig = 1; sig < NSIG; ++sig) {
    // sigismember returns -1 on error, which counts as not blocked here.
    const bool blocked = sigismember(&mask_, sig) == 1;
    if (blocked == (sigismember(&before.mask_, sig) == 1)) continue;
    changes.push_back(fmt::format("{}: {} in the test thread's mask", signal_state_name(sig),
                                  blocked ? "blocked" : "unblocked"));
  }
  return changes;
}

void SignalState::restore() const {
  // Actions first, then the calling thread's mask.
  for (const Action& entry : actions_) ::sigaction(entry.signal, &entry.action, nullptr);
  ::pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
}

void reset_signal_state_for_tests() {
  struct sigaction fallback {};
  sigemptyset(&fallback.sa_mask);
  // What a process can inherit is an ignored signal (handlers go with
  // exec); a handler installed here already (a sanitizer's) stays.
  fallback.sa_handler = SIG_DFL;
  // Only plain ignored actions are reset to the default; SA_SIGINFO handlers and other installed
  // handlers stay.
  for (int sig : kWatchedSignals) {
    struct sigaction current {};
    if (::sigaction(sig, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
        current.sa_handler == SIG_IGN) {
      ::sigaction(sig, &fallback, nullptr);
    }
  }
  // SIGPIPE is then ignored, so a write to a closed pipe fails with EPIPE instead of ending the
  // program.
  fallback.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &fallback, nullptr);
  // Unblocks everything, in the calling thread only.
  sigset_t none;
  sigemptyset(&none);
  ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
}

// Appended to Google Test's listeners, which then own the listener.
void watch_signal_state() {
  ::testing::UnitTest::GetInstance()->listeners().Append(new SignalStateListener);
}

}  // namespace brv::testing
