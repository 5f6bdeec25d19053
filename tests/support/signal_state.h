#pragma once

// The process-wide signal state a test can leave behind: the action of each
// signal a program of this project handles, ignores or sets aside, and the
// test thread's mask of blocked signals. Forked copies of the test process
// and children started without a signal reset inherit it, so one test that
// leaves SIGINT ignored has a later one's child outlive its Ctrl+C.
//
// The test programs start from the default state whatever started them
// (reset_signal_state_for_tests), save and restore what a test changes on
// purpose with a SavedSignalState, and fail any test that ends with the
// state changed, putting it back for the tests after it
// (watch_signal_state).

#include <csignal>
#include <string>
#include <vector>

namespace brv::testing {

// The actions of the signals the tests care about, and the calling thread's
// signal mask, as they are when it is made.
class SignalState {
public:
  static SignalState capture();

  // One line for each difference from `before` ("SIGINT: ignored, was the
  // default action"), empty when there is none.
  std::vector<std::string> changes_since(const SignalState& before) const;

  // Puts every action and the calling thread's mask back as captured.
  void restore() const;

private:
  SignalState() = default;

  struct Action {
    int signal = 0;
    struct sigaction action {};
  };
  std::vector<Action> actions_;
  sigset_t mask_{};
};

// Saves the signal state when made and restores it when it goes, for a test
// that changes a signal's action or the mask on purpose.
class SavedSignalState {
public:
  SavedSignalState() : saved_(SignalState::capture()) {}
  ~SavedSignalState() { saved_.restore(); }
  SavedSignalState(const SavedSignalState&) = delete;
  SavedSignalState& operator=(const SavedSignalState&) = delete;

private:
  SignalState saved_;
};

// The state the test programs run in, whatever the process that started them
// left them (nohup ignores SIGHUP, a shell's background job SIGINT and
// SIGQUIT): every watched signal at its default action and unblocked, except
// SIGPIPE, which is ignored as in brv, so that a child or a peer that stops
// reading never ends the test program.
void reset_signal_state_for_tests();

// Fails each test (and each test suite's set-up and tear-down) that ends with
// the signal state changed from its start, naming what changed, and puts the
// state back. Call once, after testing::InitGoogleTest.
void watch_signal_state();

}  // namespace brv::testing
