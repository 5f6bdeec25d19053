// Both test programs start from the default signal state, whatever started
// them, and a test that leaves the state changed fails, while the tests
// after it find the state of the start again (support/signal_state.h).
// Checked on suite_check_cases, a program that starts as they do.
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/brv_runner.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace brv::testing {
namespace {

using ::testing::HasSubstr;

// What a run of suite_check_cases wrote (standard output and error) and its
// exit code.
struct SuiteCheckRun {
  std::string output;
  int exit_code = -1;
};

// Runs suite_check_cases with `filter` and a plain environment (no option
// of this program's own GoogleTest); with `hostile_start`, from a process
// that ignores and blocks the signals that end a program, as nohup and a
// shell's background jobs leave them, and SIGCHLD, as some supervisors do.
SuiteCheckRun run_signal_check_cases(const std::string& filter, bool hostile_start) {
  TempDir dir;
  const std::string output_file = (dir / "output.txt").string();
  CStringArray args({test_tool("suite_check_cases"), "--gtest_filter=" + filter, "--gtest_color=no",
                     "--gtest_brief=0"});
  CStringArray envp(to_env_strings({{"PATH", "/usr/bin:/bin"}}));
  const int code = run_in_child([&] {
    const int out = ::open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) return 120;
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGALRM}) {
      ::signal(sig, hostile_start ? SIG_IGN : SIG_DFL);
      sigaddset(&ending, sig);
    }
    ::pthread_sigmask(hostile_start ? SIG_BLOCK : SIG_UNBLOCK, &ending, nullptr);
    ::execve(args.data()[0], args.data(), envp.data());
    return 121;
  });
  return {read_file(output_file), code};
}

TEST(SignalStateCheckTest, ATestThatLeavesTheStateChangedFailsAndTheNextFindsItBack) {
  const SuiteCheckRun run = run_signal_check_cases("SuiteSignalCases.*", false);
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_THAT(run.output, HasSubstr("[  FAILED  ] SuiteSignalCases.LeavesSigintIgnoredAndSigtermBlocked ("));
  EXPECT_THAT(run.output, HasSubstr("SIGINT: ignored, was the default action"));
  EXPECT_THAT(run.output, HasSubstr("SIGTERM: blocked in the test thread's mask"));
  EXPECT_THAT(run.output, HasSubstr("[       OK ] SuiteSignalCases.PutsBackWhatItChanges ("));
  EXPECT_THAT(run.output,
              HasSubstr("[       OK ] SuiteSignalCases.FindsTheSignalsThatEndAProgramAtTheirDefaultAndUnblocked ("));
  EXPECT_THAT(run.output, HasSubstr("1 FAILED TEST"));
}

TEST(SignalStateCheckTest, TheTestsStartFromTheDefaultStateWhateverStartedThem) {
  const SuiteCheckRun run =
      run_signal_check_cases("SuiteSignalCases.FindsTheSignalsThatEndAProgramAtTheirDefaultAndUnblocked", true);
  EXPECT_EQ(run.exit_code, 0) << run.output;
}

}  // namespace
}  // namespace brv::testing
