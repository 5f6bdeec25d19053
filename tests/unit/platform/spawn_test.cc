/*
 * Tests of `spawn` and `run`, the two ways a program is started here. `spawn` hands back a
 * `Spawned` that either holds a live `Child` or an error. `run` also waits for the child, feeds it
 * input, collects its output and applies a time limit; its result can be a value whose `started()`
 * is false. `capture` builds options that pipe both outputs, and `must_run` adds a test failure
 * for anything short of a started run.
 */
#include "platform/spawn.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "support/signal_state.h"
#include "support/temp_dir.h"

namespace brv::platform {
namespace {

using brv::testing::TempDir;

// On failure it returns an empty RunOutput after recording the error's message, so the caller's
// own checks fail instead of reading an error as output.
RunOutput must_run(SpawnOptions options, std::optional<std::string> input = std::nullopt) {
  auto out = run(std::move(options), std::move(input));
  EXPECT_TRUE(out) << (out ? "" : out.error().message());
  if (!out) return {};
  EXPECT_TRUE(out->started());
  return std::move(*out);
}

// stdin keeps the SpawnOptions default; only the two outputs are piped so their text lands in
// RunOutput.
SpawnOptions capture(std::vector<std::string> argv) {
  SpawnOptions options;
  options.argv = std::move(argv);
  options.stdout_mode = Stdio::Pipe;
  options.stderr_mode = Stdio::Pipe;
  return options;
}

// The 0755 mode makes the script executable, which the PATH lookup below needs.
void write_script(const std::filesystem::path& path, const std::string& body) {
  brv::testing::write_file(path, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
}

// printf repeats its format for each argument, so every argument comes back bracketed on its own
// line: the empty one as "[]", and "$(echo hi)" unexpanded, showing no shell reparses them.
TEST(SpawnTest, ArgumentsReachTheProgramVerbatim) {
  const std::vector<std::string> args = {"a b", "$(echo hi)", "'q'", "*", "", "semi;colon", "é"};
  std::vector<std::string> argv = {"printf", "[%s]\\n"};
  argv.insert(argv.end(), args.begin(), args.end());
  RunOutput out = must_run(capture(argv));
  EXPECT_EQ(out.stdout_text, "[a b]\n[$(echo hi)]\n['q']\n[*]\n[]\n[semi;colon]\n[é]\n");
  EXPECT_TRUE(out.status.success());
}

// A bare name searched on PATH and an absolute path fail alike, and `run` reports them as an
// unstarted output rather than as its own error.
TEST(SpawnTest, MissingProgramIsNotFound) {
  for (std::string program : {"brv-no-such-program-xyz", "/nonexistent/dir/prog"}) {
    Spawned spawned = spawn(capture({program}));
    ASSERT_FALSE(spawned.ok());
    EXPECT_TRUE(spawned.error->not_found()) << program;
    EXPECT_NE(spawned.error->source()->text().find("os error 2"), std::string::npos);
    auto out = run(capture({program}));
    ASSERT_TRUE(out);
    EXPECT_FALSE(out->started());
    EXPECT_TRUE(out->error->not_found());
  }
}

// The file exists but has no execute bit, so starting it fails for another reason than not-found.
TEST(SpawnTest, ProgramThatCannotBeExecutedIsNotNotFound) {
  TempDir dir;
  brv::testing::write_file(dir / "plain", "data");
  ::chmod((dir / "plain").c_str(), 0644);
  Spawned spawned = spawn(capture({(dir / "plain").string()}));
  ASSERT_FALSE(spawned.ok());
  EXPECT_FALSE(spawned.error->not_found());
}

// A signal death is coded as 128 plus the signal, e.g. SIGTERM (15) gives 143, and also sets
// `signal`; a plain exit leaves it empty.
TEST(SpawnTest, ExitCodesAndSignals) {
  struct Case {
    std::string script;
    int code;
    std::optional<int> signal;
  };
  const std::vector<Case> cases = {
      {"exit 0", 0, std::nullopt},
      {"exit 3", 3, std::nullopt},
      {"kill -TERM $$", 128 + SIGTERM, SIGTERM},
      {"kill -KILL $$", 128 + SIGKILL, SIGKILL},
  };
  for (const auto& c : cases) {
    RunOutput out = must_run(capture({"sh", "-c", c.script}));
    EXPECT_EQ(out.status.code, c.code) << c.script;
    EXPECT_EQ(out.status.signal, c.signal) << c.script;
  }
}

TEST(SpawnTest, ChildGetsDefaultSigpipeEvenWhenParentIgnoresIt) {
  RunOutput out;
  {
    // Restores this process's dispositions when the scope ends, so the SIG_IGN below does not leak
    // into later tests.
    const brv::testing::SavedSignalState saved;
    ::signal(SIGPIPE, SIG_IGN);
    out = must_run(capture({"grep", "SigIgn", "/proc/self/status"}));
  }
  std::istringstream lines(out.stdout_text);
  std::string line, sig_ign;
  while (std::getline(lines, line)) {
    if (line.rfind("SigIgn:", 0) == 0) sig_ign = line.substr(7);
  }
  ASSERT_FALSE(sig_ign.empty()) << out.stdout_text;
  // SigIgn is a hex mask with bit n-1 for signal n: SIGPIPE (13) is bit 12, 0x1000; stoull skips
  // the leading whitespace.
  const unsigned long long mask = std::stoull(sig_ign, nullptr, 16);
  EXPECT_EQ(mask & (1ULL << (SIGPIPE - 1)), 0u) << "SIGPIPE is still ignored in the child";
}

TEST(SpawnTest, WorkingDirectoryAndEnvironment) {
  TempDir dir;
  // ${HOME-unset} prints "unset" only when HOME is absent, not when it is empty, so the nullopt
  // entry must remove it.
  SpawnOptions options = capture({"sh", "-c", "pwd; echo \"[$BRV_SPAWN_X][${HOME-unset}]\""});
  options.cwd = dir.path();
  options.env = environment_with({{"BRV_SPAWN_X", "v a l"}, {"HOME", std::nullopt}});
  RunOutput out = must_run(options);
  EXPECT_EQ(out.stdout_text, std::filesystem::canonical(dir.path()).string() + "\n[v a l][unset]\n");
}

TEST(SpawnTest, ReplacedPathIsUsedToFindTheProgram) {
  TempDir dir;
  write_script(dir / "brv-fake-tool", "echo fake \"$@\"\n");
  SpawnOptions options = capture({"brv-fake-tool", "x"});
  options.env = environment_with({{"PATH", dir.path().string() + ":/usr/bin:/bin"}});
  RunOutput out = must_run(options);
  EXPECT_EQ(out.stdout_text, "fake x\n");

  // Only the PATH in options.env is searched, so the same name is now not found.
  options.env = environment_with({{"PATH", "/nonexistent"}});
  Spawned spawned = spawn(options);
  ASSERT_FALSE(spawned.ok());
  EXPECT_TRUE(spawned.error->not_found());
}

TEST(SpawnTest, LargeInputAndOutputDoNotDeadlock) {
  // 3 MiB is more than a pipe holds, so the input has to be written while the output is being
  // read.
  std::string input(3 * 1024 * 1024, 'x');
  for (std::size_t i = 0; i < input.size(); i += 97) input[i] = '\n';
  RunOutput out = must_run(capture({"sh", "-c", "cat; cat /dev/null >&2"}), input);
  EXPECT_EQ(out.stdout_text.size(), input.size());
  EXPECT_EQ(out.stdout_text, input);
}

TEST(SpawnTest, ChildThatStopsReadingDoesNotKillTheParent) {
  std::string input(1024 * 1024, 'y');
  // head exits after one byte, leaving most of the input unwritten to a closed pipe; the run must
  // still succeed.
  RunOutput out = must_run(capture({"head", "-c", "1"}), input);
  EXPECT_EQ(out.stdout_text, "y");
  EXPECT_TRUE(out.status.success());
}

TEST(SpawnTest, TimeLimitKillsAChildThatDoesNotFinish) {
  using namespace std::chrono_literals;
  // Held open output (the poll) and a child that only runs on (the wait).
  for (Stdio output : {Stdio::Pipe, Stdio::Null}) {
    SpawnOptions options = capture({"sh", "-c", "echo started; exec sleep 30"});
    options.stdout_mode = output;
    options.stderr_mode = output;
    const auto start = std::chrono::steady_clock::now();
    // sleep 30 outlasts the 10 s bound, so only the 200 ms kill lets this finish in time.
    auto out = run(std::move(options), std::string("input"), 200ms);
    ASSERT_TRUE(out);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_TRUE(out->timed_out);
    EXPECT_EQ(out->status.signal, SIGKILL);
  }
  auto quick = run(capture({"sh", "-c", "cat"}), std::string("in"), 5000ms);
  ASSERT_TRUE(quick);
  EXPECT_FALSE(quick->timed_out);
  EXPECT_EQ(quick->stdout_text, "in");
}

TEST(SpawnTest, StderrIsSeparateAndNullDiscards) {
  SpawnOptions options = capture({"sh", "-c", "echo out; echo err >&2; read line || echo no-input"});
  // A null stdin reads as end of input, so `read` fails and "no-input" is printed.
  options.stdin_mode = Stdio::Null;
  RunOutput out = must_run(options);
  EXPECT_EQ(out.stdout_text, "out\nno-input\n");
  EXPECT_EQ(out.stderr_text, "err\n");

  options.stdout_mode = Stdio::Null;
  out = must_run(options);
  EXPECT_EQ(out.stdout_text, "");
  EXPECT_EQ(out.stderr_text, "err\n");
}

TEST(SpawnTest, ChildPipesAndTryWaitAndKill) {
  SpawnOptions options;
  options.argv = {"cat"};
  options.stdin_mode = Stdio::Pipe;
  options.stdout_mode = Stdio::Pipe;
  Spawned spawned = spawn(options);
  ASSERT_TRUE(spawned.ok());
  Child& child = *spawned.child;
  ASSERT_EQ(::write(child.stdin_fd(), "ping", 4), 4);
  char buf[8] = {};
  ASSERT_EQ(::read(child.stdout_fd(), buf, 4), 4);
  EXPECT_STREQ(buf, "ping");
  // A running child gives a successful try_wait holding no status; after SIGKILL (9) wait reports
  // 137.
  auto running = child.try_wait();
  ASSERT_TRUE(running);
  EXPECT_FALSE(running->has_value());
  child.kill(SIGKILL);
  auto status = child.wait();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 128 + SIGKILL);
}

}  // namespace
}  // namespace brv::platform
