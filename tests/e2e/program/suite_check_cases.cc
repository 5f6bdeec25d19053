// The tests of suite_check_cases, a program that starts as both test
// programs do (suite_main.cc), for the end-to-end tests of the checks that
// start adds. Each case passes on its own terms; only a check can fail one.
#include <pthread.h>

#include <csignal>

#include <gtest/gtest.h>

#include "support/brv_runner.h"
#include "support/process.h"
#include "support/signal_state.h"

namespace brv::testing {
namespace {

const EnvMap& suite_check_child_environment() {
  static const EnvMap env{{"PATH", "/usr/bin:/bin"}};
  return env;
}

// In the sanitizer build the child's report fails this test.
TEST(SuiteSanitizerCases, AChildWritesAReport) {
  const ProcessResult run = run_process({test_tool("sanitizer_fault"), "overflow"}, suite_check_child_environment());
  EXPECT_NE(run.exit_code, 127) << run.err;
}

TEST(SuiteSanitizerCases, AChildWritesNoReport) {
  const ProcessResult run = run_process({test_tool("sanitizer_fault"), "none"}, suite_check_child_environment());
  EXPECT_EQ(run.exit_code, 3) << run.err;
}

bool suite_check_blocks(int sig) {
  sigset_t mask;
  sigemptyset(&mask);
  ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  return sigismember(&mask, sig) == 1;
}

bool suite_check_is_default(int sig) {
  struct sigaction action {};
  ::sigaction(sig, nullptr, &action);
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
}

void suite_check_block(int sig) {
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  ::pthread_sigmask(SIG_BLOCK, &one, nullptr);
}

// The signal state check fails this test, and puts the state back.
TEST(SuiteSignalCases, LeavesSigintIgnoredAndSigtermBlocked) {
  ::signal(SIGINT, SIG_IGN);
  suite_check_block(SIGTERM);
}

TEST(SuiteSignalCases, PutsBackWhatItChanges) {
  const SavedSignalState saved;
  ::signal(SIGHUP, SIG_IGN);
  suite_check_block(SIGQUIT);
}

// Runs last: whatever the cases before it or the program's start left.
// An ignored SIGCHLD would have the kernel reap every child, so that no
// wait for one could tell how it ended.
TEST(SuiteSignalCases, FindsTheSignalsThatEndAProgramAtTheirDefaultAndUnblocked) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGALRM}) {
    EXPECT_TRUE(suite_check_is_default(sig)) << sig;
    EXPECT_FALSE(suite_check_blocks(sig)) << sig;
  }
  EXPECT_EQ(run_in_child([] { return 7; }), 7);
}

}  // namespace
}  // namespace brv::testing
