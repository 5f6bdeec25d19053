// `brv workers sync status` as a real program against the fake service:
// JSON output, the styled text with standard error in a file, and the
// watch mode on a terminal (redraw, a failing poll, Ctrl+C).
#include <gtest/gtest.h>

#include <csignal>

#include "e2e/workers/workers_e2e.h"
#include "support/raw_http_server.h"
#include "unit/commands/workers/sync/sync_fixtures.h"

namespace brv::testing {
namespace {

// Every test in this file routes this endpoint, and counting the requests sent to it shows how
// many polls the command made.
constexpr const char* kStatusPath = "/api/v3/workersGetSyncStatus";

class WorkersSyncStatusE2eTest : public WorkersE2eTest {
protected:
  // Puts the worker ID on the command line and appends the extra arguments after it, so flags and
  // positional keys follow "--worker-id". For example, status_args({"--json"}) gives: workers sync
  // status --worker-id <kWorkerId> --json.
  std::vector<std::string> status_args(std::vector<std::string> extra = {}) const {
    std::vector<std::string> args = {"workers", "sync", "status", "--worker-id", kWorkerId};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
};

// The sync row and the ai_connector row come out in the order the service sent them, and each
// object is tagged with "_tag". The ai row's null aiConnectorId is printed as JSON null rather
// than being dropped.
TEST_F(WorkersSyncStatusE2eTest, JsonArrayOfTaggedRows) {
  server_.route("POST", kStatusPath,
                FakeResponse::json(200, sync_fixtures::status_body(sync_fixtures::sync_task_json() + "," +
                                                                   sync_fixtures::ai_task_json())));
  auto out = run(status_args({"--json"}));
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out.rfind("[\n  {\n    \"_tag\": \"sync\",\n    \"capabilityKey\": \"k\",", 0), 0u) << out.out;
  EXPECT_NE(out.out.find("\"collectionId\": \"col-1\"\n  },\n  {\n    \"_tag\": \"ai_connector\""), std::string::npos);
  EXPECT_TRUE(out.out.ends_with("\n    \"aiConnectorId\": null\n  }\n]\n")) << out.out;
  EXPECT_EQ(out.err, "");

  // Routing the path again replaces its answer. An empty syncTasks list still prints a JSON array,
  // "[]", and not a message.
  server_.route("POST", kStatusPath, FakeResponse::json(200, R"({"syncTasks":[]})"));
  auto empty = run(status_args({"--json"}));
  EXPECT_EQ(empty.out, "[]\n");
}

// With no tasks at all and a capability key given as a positional argument, the styled output on a
// terminal ends with exit code 5. The message names the key and suggests the command that lists
// capabilities.
TEST_F(WorkersSyncStatusE2eTest, TableWithoutAMatchFailsWithTheHint) {
  server_.route("POST", kStatusPath, FakeResponse::json(200, sync_fixtures::status_body("")));
  auto pty = sandbox_.start_pty(status_args({"nope"}), options_);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 5);
  EXPECT_NE(pty->output().find("No sync or ai_connector tasks found for capability 'nope'"), std::string::npos)
      << pty->output();
  EXPECT_NE(pty->output().find("Check the capability key with `brv workers capabilities list`."), std::string::npos);
}

TEST_F(WorkersSyncStatusE2eTest, WatchRedrawsThenShowsTheCursorOnAFailedPoll) {
  // The three answers are served one per request: two tasks, then one task, then a 500. The watch
  // loop keeps polling until the failure, so exactly three requests reach the service.
  server_.route("POST", kStatusPath,
                std::vector<FakeResponse>{
                    FakeResponse::json(200, sync_fixtures::status_body(sync_fixtures::sync_task_json() + "," +
                                                                       sync_fixtures::ai_task_json())),
                    FakeResponse::json(200, sync_fixtures::status_body(sync_fixtures::ai_task_json())),
                    FakeResponse::json(500, R"({"message":"poll broke"})")});
  // An interval of 0 leaves no pause between polls, so all three frames and the failure arrive
  // quickly.
  auto pty = sandbox_.start_pty(status_args({"--interval", "0"}), options_);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 5);
  const std::string& out = pty->output();
  // Before the first frame, the output hides the cursor (?25l) and clears below it (J). The first
  // row starts with the bold key k and a green HEALTHY.
  EXPECT_EQ(out.rfind("\x1b[?25l\x1b[J\x1b[1mk  \x1b[32mHEALTHY", 0), 0u) << out;
  // The first frame has 28 lines; the second moves up by exactly that.
  EXPECT_NE(out.find("exit\x1b[0m\r\n\x1b[28A\x1b[J\x1b[1ma  \x1b[32mRUNNING"), std::string::npos) << out;
  // The footer echoes the interval as given, here "0s".
  EXPECT_NE(out.find("\x1b[2mPolling every 0s · press Ctrl+C to exit\x1b[0m\r\n"), std::string::npos);
  // The cursor is shown again before the error line is written, so a failing poll does not leave
  // the terminal with a hidden cursor.
  const auto shown = out.find("\x1b[?25h");
  ASSERT_NE(shown, std::string::npos);
  EXPECT_LT(shown, out.find("error: Failed to get sync status"));
  EXPECT_EQ(server_.requests_to(kStatusPath).size(), 3u);
}

TEST_F(WorkersSyncStatusE2eTest, CtrlCDuringThePauseShowsTheCursorAgain) {
  server_.route("POST", kStatusPath,
                FakeResponse::json(200, sync_fixtures::status_body(sync_fixtures::ai_task_json())));
  // A 30-second interval keeps the program waiting after the first frame, so Ctrl+C lands in the
  // pause and not during a request.
  auto pty = sandbox_.start_pty(status_args({"--interval", "30"}), options_);
  ASSERT_TRUE(pty);
  // Waiting for the footer makes sure the first frame is complete before the interrupt byte is
  // sent.
  ASSERT_TRUE(pty->wait_for("press Ctrl+C to exit")) << pty->output();
  pty->send("\x03");
  // The exit code follows the shell convention of 128 plus the signal number for a run ended by
  // SIGINT.
  EXPECT_EQ(pty->wait_exit(), 128 + SIGINT);
  const std::string& out = pty->output();
  // The search for the cursor-show sequence starts at the footer, so it must be written after the
  // last frame and not only at startup.
  EXPECT_NE(out.find("\x1b[?25h", out.find("press Ctrl+C to exit")), std::string::npos) << out;
}

// This test uses no fixture. It shows that a truncated body is reported as a parse failure with
// exit 5 and nothing on standard output, the same in plain and JSON mode.
TEST(WorkersSyncStatusCutBodyE2eTest, ABodyCutShortIsAnErrorAndNoRow) {
  // 100 bytes announced, the start of a task sent, then the connection closes.
  RawHttpServer server(RawHttpServer::reply(200, "OK", "application/json", 100, R"({"syncTasks":[{"capabilityKey")"));
  BrvSandbox sandbox;
  BrvRunOptions options;
  // The environment points the program at the raw server and supplies the token and workspace the
  // request needs.
  options.env = {{"BRIVEL_BASE_URL", server.base_url()}, {"BRIVEL_API_TOKEN", "t"}, {"BRIVEL_WORKSPACE_ID", "w"}};
  for (const char* mode : {"--plain", "--json"}) {
    ProcessResult out = sandbox.run({"workers", "sync", "status", "--worker-id", kWorkerId, mode}, options);
    EXPECT_EQ(out.exit_code, 5) << mode;
    EXPECT_EQ(out.out, "") << mode;
    EXPECT_EQ(out.err, "error: Failed to parse sync status response\n") << mode;
  }
}

}  // namespace
}  // namespace brv::testing
