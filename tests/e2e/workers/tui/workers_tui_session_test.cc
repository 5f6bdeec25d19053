// `brv workers tui` on a real pseudo-terminal against the fake service: the
// refusals, the terminal set-up and its restore on every way out, the
// sign-in on demand and the held trace.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_programs.h"
#include "support/sanitizer.h"
#include "support/wait_for.h"
#include "e2e/workers/workers_e2e.h"

namespace brv::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kListWorkers = "/api/v3/workersListWorkers";
constexpr const char* kNotInteractive =
    "error: The TUI requires an interactive terminal.\n"
    "  hint: Run `brv workers tui` in a terminal, or use CLI subcommands (e.g. `brv workers list`) for scripted "
    "access.\n";
const std::string kEnter = "\x1b[?1049h";
const std::string kLeave = "\x1b[?1049l";
const std::string kShowCursor = "\x1b[?25h";

class WorkersTuiE2eTest : public WorkersE2eTest {
protected:
  WorkersTuiE2eTest() {
    server_.route("POST", kListWorkers,
                  FakeResponse::json(200, "{\"workers\":[" + worker_json(kWorkerId, "alpha") + "]}"));
    server_.set_fallback(FakeResponse::json(200, "{}"));
  }

  // `brv workers tui <extra>` on a 120x40 terminal inside a shell that prints
  // brv's process ID first ("PID:n") and, after it ends, its exit code
  // ("EXIT:n") and the terminal's modes (stty -a). `redirect` is added to
  // brv's command line in the shell (e.g. "2>file").
  std::unique_ptr<PtyProcess> start_in_shell(const std::vector<std::string>& extra = {},
                                             const std::string& redirect = "",
                                             const BrvRunOptions& options = BrvRunOptions{}) {
    const BrvRunOptions& run = options.env.empty() ? options_ : options;
    std::vector<std::string> argv = {
        "/bin/sh", "-c",
        "sh -c 'echo \"PID:$$\"; exec \"$@\" " + redirect + "' inner \"$@\"; echo \"EXIT:$?\"; stty -a", "sh",
        brv_binary()};
    for (const std::string& arg : extra) argv.push_back(arg);
    argv.push_back("workers");
    argv.push_back("tui");
    EnvMap env = sandbox_.environment(run);
    env["TERM"] = "xterm-256color";
    auto pty = PtyProcess::start(argv, env, sandbox_.work(), PtySize{40, 120});
    if (pty) pty->wait_for("PID:");
    return pty;
  }

  static pid_t brv_pid(PtyProcess& pty) {
    pty.wait_for("\n");
    std::smatch m;
    const std::string out = pty.output();
    if (!std::regex_search(out, m, std::regex("PID:(\\d+)"))) return -1;
    return static_cast<pid_t>(std::stoi(m[1]));
  }

  static int exit_code(PtyProcess& pty) {
    if (!pty.wait_for("EXIT:")) return -1;
    pty.wait_for("icanon");
    std::smatch m;
    const std::string out = pty.output();
    if (!std::regex_search(out, m, std::regex("EXIT:(\\d+)"))) return -1;
    return std::stoi(m[1]);
  }

  // The UI was shown and then given back whole: alternate screen left, the
  // cursor shown, and the terminal in its line mode with echo again.
  static void expect_restored(PtyProcess& pty) {
    pty.wait_exit();
    const std::string out = pty.output();
    const auto enter = out.find(kEnter);
    ASSERT_NE(enter, std::string::npos) << out;
    const auto leave = out.find(kLeave, enter);
    ASSERT_NE(leave, std::string::npos) << out;
    EXPECT_NE(out.find(kShowCursor, enter), std::string::npos) << out;
    const std::string modes = out.substr(out.find("EXIT:"));
    EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
    EXPECT_EQ(modes.find("-icanon"), std::string::npos) << modes;
    EXPECT_EQ(modes.find("-echo "), std::string::npos) << modes;
  }
};

TEST_F(WorkersTuiE2eTest, WithoutATerminalOnInputItRefusesBeforeAnyRequest) {
  ProcessResult result = run({"workers", "tui"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, kNotInteractive);
  EXPECT_EQ(server_.request_count(), 0u);
  // The hidden alias is the same command.
  EXPECT_EQ(run({"workers", "ui"}).err, kNotInteractive);
}

TEST_F(WorkersTuiE2eTest, WithStandardErrorRedirectedItRefusesAndLeavesTheTerminalAlone) {
  const std::string err_file = (sandbox_.root() / "err.txt").string();
  auto pty = start_in_shell({}, "2>" + err_file);
  ASSERT_TRUE(pty);
  EXPECT_EQ(exit_code(*pty), 1) << pty->output();
  EXPECT_EQ(read_file(err_file), kNotInteractive);
  EXPECT_EQ(pty->output().find("\x1b["), std::string::npos) << pty->output();
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(WorkersTuiE2eTest, WithOnlyStandardOutputRedirectedTheUiRunsAndQQuits) {
  const std::string out_file = (sandbox_.root() / "out.txt").string();
  auto pty = start_in_shell({}, ">" + out_file);
  ASSERT_TRUE(pty);
  ASSERT_TRUE(pty->wait_for(kEnter)) << pty->output();
  ASSERT_TRUE(server_.wait_for_requests(1, 10s));
  pty->send("q");
  EXPECT_EQ(exit_code(*pty), 0) << pty->output();
  expect_restored(*pty);
  EXPECT_EQ(read_file(out_file), "");
  ASSERT_EQ(server_.requests_to(kListWorkers).size(), 1u);
  EXPECT_EQ(server_.requests_to(kListWorkers)[0].header("authorization"), "Bearer tok-1");
}

TEST_F(WorkersTuiE2eTest, ARequestOnItsWayDoesNotHoldUpQuitting) {
  // The answer would come minutes later: quitting does not wait for it.
  server_.route("POST", kListWorkers, FakeResponse::json(200, R"({"workers":[]})").after(300s));
  auto pty = start_in_shell();
  ASSERT_TRUE(pty);
  ASSERT_TRUE(pty->wait_for(kEnter)) << pty->output();
  ASSERT_TRUE(server_.wait_for_requests(1, 10s));
  pty->send("q");
  ASSERT_TRUE(pty->wait_for("EXIT:", 60s)) << pty->output();
  EXPECT_EQ(exit_code(*pty), 0);
  expect_restored(*pty);
}

TEST_F(WorkersTuiE2eTest, SignalsAndACrashGiveTheTerminalBack) {
  // A sanitizer build's own fault handler would end brv with exit code 1.
  BrvRunOptions options = options_;
  options.env.push_back({"ASAN_OPTIONS", without_sanitizer_fault_handling(current_environment()["ASAN_OPTIONS"])});
  for (int sig : {SIGTERM, SIGHUP, SIGSEGV}) {
    SCOPED_TRACE(sig);
    auto pty = start_in_shell({}, "", options);
    ASSERT_TRUE(pty);
    const pid_t pid = brv_pid(*pty);
    ASSERT_GT(pid, 0) << pty->output();
    ASSERT_TRUE(pty->wait_for(kEnter)) << pty->output();
    ASSERT_TRUE(server_.wait_for_requests(1, 10s));
    ASSERT_EQ(::kill(pid, sig), 0);
    EXPECT_EQ(exit_code(*pty), 128 + sig) << pty->output();
    expect_restored(*pty);
    server_.clear_log();
  }
}

TEST_F(WorkersTuiE2eTest, SignedOutItWarnsSignsInThroughTheBrowserThenOpensTheUi) {
  FakePrograms programs;
  programs.add("xdg-open", FakeBehavior().ignores_stdin());
  route_browser_sign_in();
  BrvRunOptions options = without("BRIVEL_WORKSPACE_ID");
  options.env.push_back({"BRIVEL_API_TOKEN", std::nullopt});
  options.path_prepend = {programs.bin_dir()};
  auto pty = start_in_shell({}, "", options);
  ASSERT_TRUE(pty);
  ASSERT_TRUE(pty->wait_for(kEnter, 20s)) << pty->output();
  const std::string before_ui = pty->output().substr(0, pty->output().find(kEnter));
  EXPECT_NE(before_ui.find("warning:"), std::string::npos) << before_ui;
  EXPECT_NE(before_ui.find(" No workspace selected. Starting login flow\xE2\x80\xA6\r\n"), std::string::npos)
      << before_ui;
  EXPECT_NE(before_ui.find("Authenticated!"), std::string::npos) << before_ui;
  ASSERT_TRUE(server_.wait_for_requests(3, 10s));
  pty->send("q");
  EXPECT_EQ(exit_code(*pty), 0) << pty->output();
  auto listed = server_.requests_to(kListWorkers);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].header("authorization"), "Bearer tok-new");
}

TEST_F(WorkersTuiE2eTest, TheVerboseTraceIsWrittenAfterTheTerminalIsRestored) {
  auto pty = start_in_shell({"-v"});
  ASSERT_TRUE(pty);
  ASSERT_TRUE(pty->wait_for(kEnter)) << pty->output();
  ASSERT_TRUE(server_.wait_for_requests(1, 10s));
  pty->send("q");
  EXPECT_EQ(exit_code(*pty), 0) << pty->output();
  const std::string out = pty->output();
  const auto trace = out.find("> POST " + server_.url(kListWorkers));
  ASSERT_NE(trace, std::string::npos) << out;
  EXPECT_GT(trace, out.find(kLeave)) << out;
  EXPECT_NE(out.find("> authorization: <redacted>"), std::string::npos);
  EXPECT_EQ(out.find("tok-1"), std::string::npos);
}

// Counts the requests the service is answering at the same moment.
class InFlightCounter {
public:
  // Answers `response` a moment later, counted for `group` and in total.
  FakeBrivel::Handler answer(FakeResponse response, std::atomic<int>& group_now, std::atomic<int>& group_most) {
    return [this, response, &group_now, &group_most](const LoggedRequest&) {
      raise(group_now, group_most);
      raise(now_, most_);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a service that takes a moment
      --now_;
      --group_now;
      return response;
    };
  }
  int most() const { return most_.load(); }

private:
  static void raise(std::atomic<int>& now, std::atomic<int>& most) {
    const int seen_now = ++now;
    for (int seen = most.load(); seen_now > seen && !most.compare_exchange_weak(seen, seen_now);) {
    }
  }
  std::atomic<int> now_{0};
  std::atomic<int> most_{0};
};

// A thousand workers: every one's health is read, while the service never
// sees more than the sweep's eight sync-status reads at once, beside the
// selected worker's own four loads (one of them a sync-status read too).
TEST_F(WorkersTuiE2eTest, TheHealthSweepOfAThousandWorkersKeepsAFixedNumberOfRequestsInFlight) {
  constexpr int kWorkers = 1000;
  std::string workers = "{\"workers\":[";
  for (int i = 0; i < kWorkers; ++i) {
    char id[40];
    std::snprintf(id, sizeof id, "0f8fad5b-d9cb-469f-a165-%012d", i);
    workers += (i > 0 ? "," : "") + worker_json(id, "worker-" + std::to_string(i));
  }
  server_.route("POST", kListWorkers, FakeResponse::json(200, workers + "]}"));
  InFlightCounter counter;
  std::atomic<int> sync_now{0}, sync_most{0}, other_now{0}, other_most{0};
  server_.route("POST", "/api/v3/workersGetSyncStatus",
                counter.answer(FakeResponse::json(200, R"({"syncTasks":[]})"), sync_now, sync_most));
  for (const char* path : {"/api/v3/workersListCapabilities", "/api/v3/workersListRunsForWorker",
                           "/api/v3/workersListSecrets"}) {
    server_.route("POST", path, counter.answer(FakeResponse::json(200, "{}"), other_now, other_most));
  }

  auto pty = start_in_shell();
  ASSERT_TRUE(pty);
  ASSERT_TRUE(pty->wait_for("worker-0", 20s)) << pty->output();
  // Every worker's status is asked for; the screen is read meanwhile, so
  // that drawing never waits for the terminal.
  auto workers_asked = [&] {
    std::set<std::string> bodies;
    for (const LoggedRequest& request : server_.requests_to("/api/v3/workersGetSyncStatus")) {
      bodies.insert(request.body);
    }
    return bodies.size();
  };
  EXPECT_TRUE(wait_for(
      [&] {
        pty->read_available(10ms);
        return workers_asked() == static_cast<std::size_t>(kWorkers);
      },
      60s, 1ms));
  pty->send("q");
  EXPECT_EQ(exit_code(*pty), 0) << pty->output();
  EXPECT_LE(sync_most.load(), 8 + 1);
  EXPECT_LE(counter.most(), 8 + 4);
  EXPECT_GE(sync_most.load(), 2);  // the sweep does run several at once
}

}  // namespace
}  // namespace brv::testing
