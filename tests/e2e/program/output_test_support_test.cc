// Checks the process, pseudo-terminal and fake-program helpers that the
// end-to-end tests rely on.
#include <gtest/gtest.h>

#include "support/brv_runner.h"
#include "support/fake_programs.h"
#include "support/process.h"
#include "support/pty_process.h"

namespace brv::testing {
namespace {

EnvMap sh_env() { return {{"PATH", "/usr/bin:/bin"}}; }

TEST(RunProcessTest, CapturesStreamsExitCodeAndInput) {
  // cat copies the given input to standard output, while the echo goes to standard error. The
  // shell's status 3 comes back as the exit code.
  auto result = run_process({"sh", "-c", "cat; echo err >&2; exit 3"}, sh_env(), {}, "hello\n");
  EXPECT_EQ(result.out, "hello\n");
  EXPECT_EQ(result.err, "err\n");
  EXPECT_EQ(result.exit_code, 3);
}

TEST(RunProcessTest, SignalDeathReportsOneHundredTwentyEightPlusSignal) {
  // The shell sends SIGTERM (15) to itself, so the expected code is 143, as a shell would report.
  auto result = run_process({"sh", "-c", "kill -TERM $$"}, sh_env());
  EXPECT_EQ(result.exit_code, 128 + 15);
}

TEST(RunProcessTest, UsesWorkingDirectoryAndEnvironment) {
  TempDir dir;
  EnvMap env = sh_env();
  env["MARK"] = "x y";
  // pwd -P resolves symlinks, so the expected path is canonicalised too. Printing "x y" checks
  // that a value with a space arrives whole.
  auto result = run_process({"sh", "-c", "pwd -P; printf '%s' \"$MARK\""}, env, dir.path());
  EXPECT_EQ(result.out, std::filesystem::canonical(dir.path()).string() + "\nx y");
}

TEST(RunProcessTest, LargeInputToAProgramThatQuitsAtOnce) {
  // true never reads its input, so this 1 MiB (1 << 20 bytes) must not make run_process hang or
  // fail.
  auto result = run_process({"true"}, sh_env(), {}, std::string(1 << 20, 'x'));
  EXPECT_EQ(result.exit_code, 0);
}

TEST(RunProcessTest, MissingProgramReports127) {
  auto result = run_process({"no-such-program-here"}, sh_env());
  EXPECT_EQ(result.exit_code, 127);
}

TEST(RunProcessTest, TimeoutKillsTheChild) {
  ProcessOptions options;
  options.env = sh_env();
  options.timeout = std::chrono::milliseconds(200);
  // sleep 10 is stopped after 200 ms, and timed_out is set.
  auto result = run_process({"sleep", "10"}, options);
  EXPECT_TRUE(result.timed_out);
}

TEST(BrvSandboxTest, EnvironmentIsIsolated) {
  BrvSandbox sandbox;
  BrvRunOptions options;
  // A nullopt override removes BRIVEL_KEYRING, which is "0" when there are no overrides. TERM is
  // never inherited.
  options.env = {{"EXTRA", "1"}, {"BRIVEL_KEYRING", std::nullopt}};
  auto env = sandbox.environment(options);
  EXPECT_EQ(env["HOME"], sandbox.home().string());
  EXPECT_EQ(env["BRIVEL_HOME"], sandbox.brivel_home().string());
  EXPECT_EQ(env.count("BRIVEL_KEYRING"), 0u);
  EXPECT_EQ(env["EXTRA"], "1");
  EXPECT_EQ(env.count("TERM"), 0u);
  EXPECT_EQ(sandbox.environment().at("BRIVEL_KEYRING"), "0");
}

TEST(BrvSandboxTest, RunsTheBuiltBinary) {
  auto result = run_brv({});
  // Any code but 127 shows that the binary was found and started.
  EXPECT_NE(result.exit_code, 127) << result.err;
}

TEST(PtyProcessTest, ChildSeesATerminalOfTheGivenSize) {
  // stty size prints "rows columns", so "30 100" confirms PtySize{30, 100}. The "\r" acts as Enter
  // for read.
  auto pty = PtyProcess::start({"sh", "-c", "[ -t 0 ] && [ -t 1 ] && [ -t 2 ] && echo tty; stty size; "
                                            "read line; echo got:$line; exit 4"},
                               sh_env(), {}, PtySize{30, 100});
  ASSERT_TRUE(pty);
  ASSERT_TRUE(pty->wait_for("30 100"));
  pty->send("abc\r");
  EXPECT_TRUE(pty->wait_for("got:abc"));
  EXPECT_EQ(pty->wait_exit(), 4);
  EXPECT_NE(pty->output().find("tty\r\n"), std::string::npos);
}

TEST(PtyProcessTest, WaitForGivesUpAtTimeout) {
  auto pty = PtyProcess::start({"sleep", "5"}, sh_env());
  ASSERT_TRUE(pty);
  // wait_for gives up after 100 ms rather than waiting for sleep 5 to end.
  EXPECT_FALSE(pty->wait_for("never", std::chrono::milliseconds(100)));
}

TEST(FakeProgramsTest, LogsArgvCwdStdinAndExitsAsTold) {
  FakePrograms fakes;
  fakes.add("tool", FakeBehavior().exits(7).prints("out\n"));
  TempDir work;
  EnvMap env{{"PATH", fakes.path_with("/usr/bin:/bin")}, {"MARK", "1"}};
  // Arguments holding a space, nothing, or a line feed must reach the fake's log exactly. The
  // second call below is logged after the first, and a fake that never ran has an empty log.
  auto result = run_process({"tool", "a b", "", "c\nd"}, env, work.path(), "input");
  EXPECT_EQ(result.exit_code, 7);
  EXPECT_EQ(result.out, "out\n");
  run_process({"tool", "second"}, env);
  auto calls = fakes.calls("tool");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"a b", "", "c\nd"}));
  EXPECT_EQ(calls[0].cwd, std::filesystem::canonical(work.path()).string());
  EXPECT_EQ(calls[0].stdin_text, "input");
  EXPECT_EQ(calls[0].env["MARK"], "1");
  EXPECT_EQ(calls[1].argv, std::vector<std::string>{"second"});
  EXPECT_TRUE(fakes.calls("other").empty());
}

}  // namespace
}  // namespace brv::testing
