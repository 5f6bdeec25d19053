// Text a command exists to print — workflow run logs, page Markdown, the
// files `debug` shows, a saved as-code state as JSON — reaches a terminal
// without the escape sequences and C1 controls a terminal would act on,
// and goes into a pipe exactly as received or stored.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/workers/workers_e2e.h"
#include "support/pty_process.h"
#include "support/terminal_controls.h"

namespace brv::testing::terminal_text_test {
namespace {

namespace fs = std::filesystem;

// A window title, a clipboard write, a screen clear and a one-byte C1 CSI,
// as JSON string text and as the bytes it stands for.
constexpr const char* kHostileJson = R"(a\u001b]0;pwned\u0007b\u001b]52;c;ZXZpbA==\u0007c\u001b[2Jd\u009b2Je)";
const std::string kHostileBytes = "a\x1b]0;pwned\x07" "b\x1b]52;c;ZXZpbA==\x07" "c\x1b[2Jd\xC2\x9B" "2Je";

constexpr const char* kLoggedRun = "11111111-1111-4111-8111-111111111111";

class TerminalTextTest : public WorkersE2eTest {
protected:
  TerminalTextTest() {
    options_.env.push_back({"NO_COLOR", "1"});  // any escape on the screen came from the data
    options_.env.push_back({"BRIVEL_CLI_EXPERIMENTS", "apps"});
    options_.env.push_back({"BRIVEL_API_BASE_URL", server_.base_url()});
    options_.env.push_back({"BRIVEL_API_VERSION", "2026-03-11"});
  }

  // The screen of a run on a terminal; the run must succeed.
  std::string on_terminal(const std::vector<std::string>& args) {
    auto pty = sandbox_.start_pty(args, options_);
    if (!pty) return "(no terminal)";
    const int code = pty->wait_exit();
    EXPECT_EQ(code, 0) << pty->output();
    return pty->output();
  }

  void route_logs() {
    server_.route("POST", "/api/v3/workersGetWorkflowRunLogs",
                  FakeResponse::json(200, R"({"runId":"11111111-1111-4111-8111-111111111111","attemptRunId":"A","attemptNumber":1,)"
                                          R"("logs":"first\n)" + std::string(kHostileJson) + R"(\n\tlast\n",)"
                                          R"("logObjectStatus":"complete"})"));
    server_.route("POST", "/api/v3/workersGetWorkflowRun",
                  FakeResponse::json(200, R"({"run":{"runId":"11111111-1111-4111-8111-111111111111","latestAttemptRunId":"A","workflowKey":"k",)"
                                          R"("status":"success","startedAt":"s","attemptNumber":1}})"));
  }
};

TEST_F(TerminalTextTest, WorkflowRunLogsWithAndWithoutFollow) {
  route_logs();
  const std::vector<std::vector<std::string>> commands = {
      {"apps", "workflows", "runs", "logs", kLoggedRun, "--worker-id", kWorkerId},
      {"apps", "workflows", "runs", "logs", kLoggedRun, "--worker-id", kWorkerId, "--follow"},
      {"apps", "workflows", "runs", "logs", kLoggedRun, "--worker-id", kWorkerId, "--plain"},
  };
  for (const auto& args : commands) {
    const std::string screen = on_terminal(args);
    EXPECT_FALSE(holds_terminal_controls(screen)) << args.back() << ": " << screen;
    EXPECT_NE(screen.find("first\r\n"), std::string::npos) << args.back() << ": " << screen;
    EXPECT_NE(screen.find("\tlast"), std::string::npos) << args.back() << ": " << screen;  // tabs and lines stay

    auto piped = run(args);
    ASSERT_EQ(piped.exit_code, 0) << piped.err;
    EXPECT_NE(piped.out.find("first\n" + kHostileBytes + "\n\tlast\n"), std::string::npos) << args.back();
  }
}

TEST_F(TerminalTextTest, PageMarkdownIsCleanOnATerminalAndExactWhenPiped) {
  server_.route("GET", "/v1/pages/P/markdown",
                FakeResponse::json(200, R"({"markdown":"# T\n)" + std::string(kHostileJson) + R"(\n","truncated":false})"));
  server_.route("GET", "/v1/pages/P", FakeResponse::json(200, R"({"object":"page","id":"P","properties":{}})"));
  const std::string screen = on_terminal({"pages", "get", "P"});
  EXPECT_FALSE(holds_terminal_controls(screen)) << screen;
  EXPECT_NE(screen.find("# T\r\n"), std::string::npos) << screen;

  auto piped = run({"pages", "get", "P"});
  ASSERT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_NE(piped.out.find("# T\n" + kHostileBytes + "\n"), std::string::npos) << piped.out;
}

TEST_F(TerminalTextTest, DebugShowsFilesExactlyAsStoredUnlessOnATerminal) {
  const std::string stored = "{\"version\":\"1\",\"note\":\"" + kHostileBytes + "\"}";
  write_file(sandbox_.brivel_home() / "config.json", stored);
  const std::string screen = on_terminal({"debug"});
  EXPECT_FALSE(holds_terminal_controls(screen)) << screen;
  EXPECT_NE(screen.find("\"note\":\"a"), std::string::npos) << screen;

  auto piped = run({"debug"});
  ASSERT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_NE(piped.out.find("```json\n" + stored + "\n```\n"), std::string::npos) << piped.out;
}

TEST_F(TerminalTextTest, SavedStateAsJsonEscapesC1OnATerminal) {
  const std::string state = R"({"meta":{"workspaceId":"ws-1","lastAppliedAtMs":1,"lastScript":"x)"
                            "\xC2\x9B" R"(2Jy"}})";
  write_file(sandbox_.brivel_home() / "brivel-as-code" / "prod" / "ws-1" / "s.json", state);
  const std::string screen = on_terminal({"brivel-as-code", "state", "show", "s", "--json"});
  EXPECT_FALSE(holds_terminal_controls(screen)) << screen;
  EXPECT_NE(screen.find(R"("lastScript": "x\u009b2Jy")"), std::string::npos) << screen;

  auto piped = run({"brivel-as-code", "state", "show", "s", "--json"});
  ASSERT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_NE(piped.out.find("\"lastScript\": \"x\xC2\x9B" "2Jy\""), std::string::npos) << piped.out;
}

}  // namespace
}  // namespace brv::testing::terminal_text_test
