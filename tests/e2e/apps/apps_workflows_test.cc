// The apps workflow commands as a real program against the fake service:
// listing through the dispatch, the cancel confirmation on a terminal and
// without one, the trigger and its wait, and the log follower.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/workers/workers_e2e.h"
#include "support/pty_process.h"
#include "support/temp_dir.h"

namespace brv::testing {
namespace {

// Runs the workflow commands of the real program with the apps experiment on, always naming the
// worker with --worker-id. Listing must print rows in server order and also write key caches under
// the brivel home. Cancel must refuse without a terminal unless --yes is given, and on a terminal
// must ask with no as the default. Trigger with --wait must give up when the first poll outlasts
// the timeout and still print the run id.
constexpr const char* kRunId = "11111111-1111-4111-8111-111111111111";
constexpr const char* kCancelPath = "/api/v3/workersCancelWorkflowRun";

class AppsWorkflowsE2eTest : public WorkersE2eTest {
protected:
  AppsWorkflowsE2eTest() { options_.env.push_back({"BRIVEL_CLI_EXPERIMENTS", "apps"}); }

  // Cache files are named by kind, environment prod and worker id, under cache/apps in the brivel
  // home.
  std::filesystem::path cache_file(const std::string& kind) const {
    return sandbox_.brivel_home() / "cache" / "apps" / (kind + "-prod-" + kWorkerId + ".json");
  }
};

TEST_F(AppsWorkflowsE2eTest, ListThroughTheProgramFillsTheCaches) {
  // The server lists b before a, and only b has the manual trigger type.
  server_.route("POST", "/api/v3/workersListCapabilities",
                FakeResponse::json(200, R"({"capabilities":[{"_tag":"workflow","key":"b","workflowData":)"
                                        R"({"name":"B","description":"","triggerTypes":["manual"],"manualInputSchema":{}}},)"
                                        R"({"_tag":"workflow","key":"a","workflowData":)"
                                        R"({"name":"A","description":"","triggerTypes":[]}}]})"));
  auto listed = run({"apps", "workflows", "ls", "--worker-id", kWorkerId});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  // Rows are tab-separated and keep the server's order. Trigger types come third, empty for a, and
  // two booleans follow.
  EXPECT_EQ(listed.out, "b\tB\tmanual\ttrue\tfalse\na\tA\t\tfalse\tfalse\n");
  // Both caches hold sorted keys, and the manual cache holds only b.
  EXPECT_EQ(read_file(cache_file("workflow-keys")), R"(["a","b"])");
  EXPECT_EQ(read_file(cache_file("manual-workflow-keys")), R"(["b"])");
}

TEST_F(AppsWorkflowsE2eTest, CancelWithoutATerminalNeedsYes) {
  // Without a terminal and without --yes, cancel is refused before any request.
  auto refused = run({"apps", "workflows", "runs", "cancel", kRunId, "--worker-id", kWorkerId});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, std::string("error: Cancelling workflow run ") + kRunId +
                             " requires confirmation.\n  hint: Use --yes to cancel without confirmation in a "
                             "non-interactive environment.\n");
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(AppsWorkflowsE2eTest, CancelOnATerminalDefaultsToNo) {
  // The 500 route means any cancel call would fail. Pressing Enter takes the default no, exits 0
  // and sends nothing.
  server_.route("POST", kCancelPath, FakeResponse::json(500, "{}"));
  auto pty = sandbox_.start_pty({"apps", "workflows", "runs", "cancel", kRunId, "--worker-id", kWorkerId}, options_);
  ASSERT_TRUE(pty->wait_for(std::string("Cancel workflow run ") + kRunId + "?"));
  pty->send("\r");
  EXPECT_EQ(pty->wait_exit(), 0);
  EXPECT_EQ(server_.request_count(), 0u);

  server_.route("POST", kCancelPath,
                FakeResponse::json(200, std::string(R"({"run":{"runId":")") + kRunId +
                                            R"(","latestAttemptRunId":"a","workflowKey":"k","status":"cancelled",)"
                                            R"("startedAt":"s","attemptNumber":1},"alreadyFinished":false})"));
  auto yes = sandbox_.start_pty({"apps", "workflows", "runs", "cancel", kRunId, "--worker-id", kWorkerId}, options_);
  ASSERT_TRUE(yes->wait_for("?"));
  // A single y answers without Enter, and the success route now serves the cancel.
  yes->send("y");
  ASSERT_TRUE(yes->wait_for(std::string("Cancelled workflow run ") + kRunId));
  EXPECT_EQ(yes->wait_exit(), 0);
  EXPECT_EQ(server_.requests_to(kCancelPath).size(), 1u);
}

TEST_F(AppsWorkflowsE2eTest, TriggerWaitGivesUpOnASlowFirstPoll) {
  server_.route("POST", "/api/v3/workersRunCapability",
                FakeResponse::json(200, R"({"result":{"status":"started","runId":"R"}})"));
  // The poll answer is held back 4 seconds, past the 1s timeout, so the wait gives up on the first
  // poll.
  server_.route("POST", "/api/v3/workersGetWorkflowRun",
                FakeResponse::json(200, R"({"run":{"runId":"R","latestAttemptRunId":"A","workflowKey":"k",)"
                                        R"("status":"success","startedAt":"s","attemptNumber":1}})")
                    .after(std::chrono::milliseconds(4000)));
  const std::vector<std::string> trigger = {"apps", "workflows", "trigger", "k", "--worker-id", kWorkerId, "--wait",
                                            "--timeout", "1s"};
  std::vector<std::string> plain = trigger;
  plain.push_back("--plain");
  auto result = run(plain);
  // A timeout exits 8. Plain output still gives the run id, with "-" for the unknown status.
  EXPECT_EQ(result.exit_code, 8) << result.err;
  EXPECT_EQ(result.out, "R\t-\n");
  EXPECT_EQ(result.err.rfind("error: Timed out waiting for run R.\n", 0), 0u) << result.err;
  // Trigger sends empty args and stream false.
  EXPECT_EQ(server_.requests_to("/api/v3/workersRunCapability").at(0).body,
            std::string(R"({"workerId":")") + kWorkerId + R"(","capabilityKey":"k","args":{},"stream":false})");

  std::vector<std::string> json = trigger;
  json.push_back("--json");
  auto as_json = run(json);
  EXPECT_EQ(as_json.exit_code, 8);
  // JSON output keeps the run id and reports status and run as null.
  EXPECT_EQ(as_json.out, "{\n  \"runId\": \"R\",\n  \"status\": null,\n  \"run\": null\n}\n");
}

}  // namespace
}  // namespace brv::testing
