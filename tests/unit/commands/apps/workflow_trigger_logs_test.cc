// `apps workflows trigger` (with and without --wait) and `runs logs` (once
// and following) run in-process against the fake service, on the test
// context's fake clock, so the waits are checked without waiting.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "commands/apps/workflows/run_wait.h"
#include "commands/apps/workflows/runs/log_follow.h"
#include "error/cli_error.h"
#include "unit/commands/apps/apps_run_fixture.h"

namespace brv::commands::apps::workflows {
namespace {

using brv::testing::FakeResponse;
using brv::testing::TestContext;
using std::chrono::milliseconds;
using run_fixture::kAppWorker;

// The trigger starts a run through the capability endpoint, and the wait and follow loops poll the
// other two.
constexpr const char* kRunCapability = "/api/v3/workersRunCapability";
constexpr const char* kGetRun = "/api/v3/workersGetWorkflowRun";
constexpr const char* kGetLogs = "/api/v3/workersGetWorkflowRunLogs";
constexpr const char* kRunId = "11111111-1111-4111-8111-111111111111";

// Wraps one run in a get-run response, letting the status and the latest attempt id vary.
std::string run_json(const std::string& status, const std::string& latest = "A") {
  return std::string(R"({"run":{"runId":"R","latestAttemptRunId":")") + latest +
         R"(","workflowKey":"k","status":")" + status + R"(","startedAt":"s","attemptNumber":1}})";
}

// The fake clock records each requested sleep instead of sleeping; they are converted here so they
// compare with ms() lists.
std::vector<milliseconds> sleeps_ms(TestContext& t) {
  std::vector<milliseconds> out;
  for (auto sleep : t.clock().sleeps()) out.push_back(std::chrono::duration_cast<milliseconds>(sleep));
  return out;
}

std::vector<milliseconds> ms(std::initializer_list<int> values) {
  std::vector<milliseconds> out;
  for (int value : values) out.push_back(milliseconds(value));
  return out;
}

class WorkflowTriggerTest : public run_fixture::AppsRunTest {
protected:
  // Every test in this fixture starts from a trigger that reports run R as started.
  WorkflowTriggerTest() {
    server_.route("POST", kRunCapability, FakeResponse::json(200, R"({"result":{"status":"started","runId":"R"}})"));
  }
  static trigger::Args args(bool wait = false, std::optional<std::string> data = std::nullopt, bool json = false,
                            bool plain = false) {
    // The fields are workflow key, data, wait flag, timeout (left unset), worker id and output as
    // {json, plain}.
    return {"k", std::move(data), wait, std::nullopt, kAppWorker, {json, plain}};
  }
};

TEST_F(WorkflowTriggerTest, StartsARunWithTheInput) {
  TestContext t({.stdout_tty = true});
  ASSERT_TRUE(run(t, WorkflowsCommand(args())).ok());
  EXPECT_EQ(t.out(), "Run ID  R\n");
  // Without --data the body sends args as an empty object with stream false.
  EXPECT_EQ(bodies(kRunCapability),
            std::vector<std::string>{std::string(R"({"workerId":")") + kAppWorker +
                                     R"(","capabilityKey":"k","args":{},"stream":false})"});
  // The started run id is cached for completion.
  EXPECT_EQ(cached(t, "workflow-run-ids"), R"(["R"])");

  TestContext number;
  ASSERT_TRUE(run(number, WorkflowsCommand(args(false, "5", true))).ok());
  // --data is parsed as JSON, so "5" is sent as the number 5, and JSON output prints the result
  // object.
  EXPECT_NE(bodies(kRunCapability).back().find(R"("args":5,)"), std::string::npos);
  EXPECT_EQ(number.out(), "{\n  \"status\": \"started\",\n  \"runId\": \"R\"\n}\n");

  TestContext file;
  // "@f.json" is refused as invalid JSON with exit 1, and no third request is sent.
  Status refused = run(file, WorkflowsCommand(args(false, "@f.json")));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(), "Invalid JSON in --data");
  EXPECT_EQ(error::exit_code(refused.error()), 1);
  EXPECT_EQ(bodies(kRunCapability).size(), 2u);
}

TEST_F(WorkflowTriggerTest, AnUnreadableResultIsAJsonError) {
  // A result without a status cannot be read as a trigger result.
  server_.route("POST", kRunCapability, FakeResponse::json(200, R"({"result":{"runId":"R"}})"));
  TestContext t;
  Status status = run(t, WorkflowsCommand(args()));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), "Failed to parse trigger workflow response");
  EXPECT_EQ(error::exit_code(status.error()), 1);
}

TEST_F(WorkflowTriggerTest, WaitOutcomes) {
  struct Case {
    std::string status;
    int exit_code;
    std::string message;
  };
  // With --wait, a single poll that finds a terminal or waiting status ends the wait without
  // sleeping. success exits 0, waiting exits 7, and error and cancelled exit 6.
  const std::vector<Case> cases = {
      {"success", 0, ""},
      {"waiting", 7, "Workflow run R is waiting for input, an event, or a timer."},
      {"error", 6, "Workflow run R finished with status error."},
      {"cancelled", 6, "Workflow run R finished with status cancelled."},
  };
  for (const Case& c : cases) {
    server_.route("POST", kGetRun, FakeResponse::json(200, run_json(c.status)));
    // The log is cleared so the request count below covers only this case.
    server_.clear_log();
    TestContext t({.stdout_tty = true});
    Status status = run(t, WorkflowsCommand(args(true)));
    EXPECT_EQ(t.out(), "Run ID  R\nStatus  " + c.status + "\n");
    EXPECT_EQ(server_.requests_to(kGetRun).size(), 1u) << c.status;
    EXPECT_TRUE(t.clock().sleeps().empty());
    // Waiting caches the latest attempt id that the poll returned.
    EXPECT_EQ(cached(t, "workflow-attempt-run-ids"), R"(["A"])");
    if (c.exit_code == 0) {
      EXPECT_TRUE(status.ok()) << c.status;
      continue;
    }
    ASSERT_FALSE(status.ok()) << c.status;
    EXPECT_EQ(status.error().message(), c.message);
    EXPECT_EQ(error::exit_code(status.error()), c.exit_code);
  }
  EXPECT_EQ(bodies(kGetRun).front(), std::string(R"({"workerId":")") + kAppWorker + R"(","runId":"R"})");

  TestContext json;
  // The get-run route still answers "cancelled" from the loop's last case, so this JSON run fails
  // with exit 6. Its hint points at the logs command with the worker id and the prod environment.
  Status failed = run(json, WorkflowsCommand(args(true, std::nullopt, true)));
  EXPECT_EQ(error::exit_code(failed.error()), 6);
  EXPECT_EQ(failed.error().hint(),
            std::string("See its logs with `brv apps workflows runs logs R --worker-id ") + kAppWorker +
                " --env prod`.");
  // The JSON output opens with runId, status and the whole run object.
  EXPECT_EQ(json.out().rfind("{\n  \"runId\": \"R\",\n  \"status\": \"cancelled\",\n  \"run\": {\n", 0), 0u)
      << json.out();
}

// A refused poll gets the hint naming the started run; an answer that
// cannot be read is a response error, a kind without a hint.
TEST_F(WorkflowTriggerTest, AFailedPollNamesTheStartedRun) {
  const std::string started_hint =
      std::string("Run R was started; check it with `brv apps workflows runs get R --worker-id ") + kAppWorker +
      " --env prod`.";
  struct Case {
    FakeResponse answer;
    std::string message;
    std::optional<std::string> hint;
  };
  // A 500 answer keeps the started-run hint, while unreadable JSON and a run missing its fields
  // become parse errors without a hint. All of them exit 5, and plain output shows the run id with
  // a dash for the unknown status.
  const Case cases[] = {
      {FakeResponse::json(500, R"({"message":"boom"})"), "", started_hint},
      {FakeResponse::json(200, "{not json"), "Failed to parse workflow run response", std::nullopt},
      {FakeResponse::json(200, R"({"run":{"runId":"R"}})"), "Failed to parse workflow run response", std::nullopt},
  };
  for (const Case& c : cases) {
    server_.route("POST", kGetRun, c.answer);
    TestContext t;
    Status status = run(t, WorkflowsCommand(args(true, std::nullopt, false, true)));
    ASSERT_FALSE(status.ok());
    if (!c.message.empty()) {
      EXPECT_EQ(status.error().message(), c.message);
    }
    EXPECT_EQ(error::exit_code(status.error()), 5);
    EXPECT_EQ(status.error().hint(), c.hint) << status.error().message();
    EXPECT_EQ(t.out(), "R\t-\n");
  }
}

TEST_F(WorkflowTriggerTest, TimeoutWhileRunning) {
  server_.route("POST", kGetRun, FakeResponse::json(200, run_json("running")));
  TestContext t({.stdout_tty = true});
  trigger::Args waited = args(true);
  // With a 1 s timeout, the first poll at 0 finds the run running. The wait sleeps 500, polls
  // again, then sleeps the remaining 500 in place of the doubled 1000 and stops at the deadline
  // without a third poll, so the timeout exits 8.
  waited.timeout = std::chrono::seconds(1);
  Status status = run(t, WorkflowsCommand(waited));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), "Timed out waiting for run R; its last reported status was running.");
  EXPECT_EQ(error::exit_code(status.error()), 8);
  EXPECT_EQ(t.out(), "Run ID  R\nStatus  running\n");
  EXPECT_EQ(sleeps_ms(t), ms({500, 500}));
  EXPECT_EQ(server_.requests_to(kGetRun).size(), 2u);
}

TEST(RunWait, IntervalsDoubleToTenSecondsAndTheLastIsCutAtTheDeadline) {
  platform::FakeClock clock;
  int polls = 0;
  // Every poll reports queued, so the wait only ends at the deadline.
  const PollRun poll = [&polls](std::optional<milliseconds>) -> Result<records::WorkflowRun> {
    ++polls;
    records::WorkflowRun run;
    run.run_id = "R";
    run.status = "queued";
    return run;
  };
  // The last argument holds run id, worker id and environment, which fill the hint's command.
  WaitResult result = wait_for_run(clock, poll, std::chrono::seconds(40), {"R", "W", "dev"});
  std::vector<milliseconds> slept;
  for (auto sleep : clock.sleeps()) slept.push_back(std::chrono::duration_cast<milliseconds>(sleep));
  // Intervals double from 500 ms to a 10 s cap. The polls at 0, 500, 1500, 3500, 7500, 15500,
  // 25500 and 35500 make 8 polls, and the last sleep is cut to 4500 so it ends exactly at 40 s.
  EXPECT_EQ(slept, ms({500, 1000, 2000, 4000, 8000, 10000, 10000, 4500}));
  EXPECT_EQ(polls, 8);
  ASSERT_FALSE(result.outcome.ok());
  EXPECT_EQ(result.outcome.error().hint(),
            "Check it later with `brv apps workflows runs get R --worker-id W --env dev`.");
}

TEST(RunWait, APollCutByTheDeadlineIsATimeoutWithoutARun) {
  platform::FakeClock clock;
  std::optional<milliseconds> given;
  // The poll is given the time left before the deadline as its limit. This one spends all of it
  // and then fails with a network error.
  const PollRun slow = [&clock, &given](std::optional<milliseconds> limit) -> Result<records::WorkflowRun> {
    given = limit;
    clock.advance(std::chrono::seconds(2));
    return CliError::network("Failed to get workflow run", nullptr);
  };
  WaitResult result = wait_for_run(clock, slow, std::chrono::seconds(2), {"R", "W", "prod"});
  // On the first poll the full 2000 ms is left.
  EXPECT_EQ(given, milliseconds(2000));
  EXPECT_FALSE(result.run);
  ASSERT_FALSE(result.outcome.ok());
  // Because the deadline passed, the network failure is reported as a timeout with exit 8, and
  // with no run known the message names no status.
  EXPECT_EQ(result.outcome.error().message(), "Timed out waiting for run R.");
  EXPECT_EQ(error::exit_code(result.outcome.error()), 8);
}

namespace runs_ns = runs;

class WorkflowLogsTest : public run_fixture::AppsRunTest {
protected:
  // The log text is JSON-encoded, so newlines and escape characters survive into the response.
  static std::string logs_json(const std::string& attempt, int number, const std::string& text,
                               const std::string& status = "complete") {
    return R"({"runId":"R","attemptRunId":")" + attempt + R"(","attemptNumber":)" + std::to_string(number) +
           R"(,"logs":)" + nlohmann::json(text).dump() + R"(,"logObjectStatus":")" + status + "\"}";
  }
  // Builds 200 responses for the scripted routes below; the request counts the tests check match
  // these list lengths.
  static std::vector<FakeResponse> json_sequence(const std::vector<std::string>& bodies) {
    std::vector<FakeResponse> out;
    for (const std::string& body : bodies) out.push_back(FakeResponse::json(200, body));
    return out;
  }
  static runs_ns::logs::Args logs_args(bool follow, bool plain = false) {
    // The fields are run id, worker id, follow flag, attempt (unset) and output as {json, plain}.
    return {kRunId, kAppWorker, follow, std::nullopt, {false, plain}};
  }
  AppsCommand command(runs_ns::logs::Args args) {
    return AppsCommand(WorkflowsCommand(runs_ns::RunsCommand(std::move(args))));
  }

  void script_follow() {
    // The log replies grow, then shrink to "on", which is printed again from its start, then
    // switch to attempt A2. The run replies report waiting twice and finish with error.
    server_.route("POST", kGetLogs,
                  json_sequence({logs_json("A1", 1, "one\n"), logs_json("A1", 1, "one\ntwo"), logs_json("A1", 1, "on"),
                                 logs_json("A2", 2, "x\n", "streaming"), logs_json("A2", 2, "x\ny\n"),
                                 logs_json("A2", 2, "x\ny\n"), logs_json("A2", 2, "x\ny\n")}));
    server_.route("POST", kGetRun,
                  json_sequence({run_json("running", "A1"), run_json("running", "A1"), run_json("error", "A2"),
                                 run_json("waiting", "A2"), run_json("waiting", "A2"), run_json("error", "A2")}));
  }
};

TEST_F(WorkflowLogsTest, OnceWithAndWithoutTheHeader) {
  // Attempt number 2 and attempt id A appear in the header that is printed on a terminal.
  server_.route("POST", kGetLogs, FakeResponse::json(200, logs_json("A", 2, "a\n\x1b[1mb")));
  TestContext table({.stdout_tty = true});
  ASSERT_TRUE(run(table, command(logs_args(false))).ok());
  // On a terminal the log's escape sequences are dropped.
  EXPECT_EQ(table.out(), "== Attempt 2 (A) ==\na\nb");
  EXPECT_EQ(cached(table, "workflow-attempt-run-ids"), R"(["A"])");
  TestContext plain;
  ASSERT_TRUE(run(plain, command(logs_args(false, true))).ok());
  // Plain mode prints no header and keeps the escape sequence as it came.
  EXPECT_EQ(plain.out(), "a\n\x1b[1mb");

  TestContext other;
  runs_ns::logs::Args attempt = logs_args(false);
  // The server answers with attempt A, not the one requested, so the command fails with exit 5 and
  // prints nothing.
  attempt.attempt = "bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb";
  Status status = run(other, command(attempt));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(error::exit_code(status.error()), 5);
  EXPECT_EQ(other.out(), "");
}

TEST_F(WorkflowLogsTest, FollowPrintsEachNewByteOnceAcrossAttempts) {
  script_follow();
  TestContext t({.stdout_tty = true});
  ASSERT_TRUE(run(t, command(logs_args(true))).ok());
  // The shorter "on" is appended right after "two". A newline is added before the second header
  // because the output stopped mid-line.
  EXPECT_EQ(t.out(), "== Attempt 1 (A1) ==\none\ntwoon\n== Attempt 2 (A2) ==\nx\ny\n");
  EXPECT_EQ(t.err(),
            "Run R is waiting for input, an event, or a timer; still following.\nRun R finished with status error.\n");
  EXPECT_EQ(server_.requests_to(kGetLogs).size(), 7u);
  EXPECT_EQ(server_.requests_to(kGetRun).size(), 6u);
  EXPECT_EQ(bodies(kGetLogs).front(), std::string(R"({"workerId":")") + kAppWorker + R"(","runId":")" + kRunId + "\"}");
  // The interval stays at 500 ms while replies bring new bytes and doubles to 1000 after the first
  // reply that brings nothing new.
  EXPECT_EQ(sleeps_ms(t), ms({500, 500, 500, 500, 500, 1000}));
  // Following writes no completion cache, unlike a single logs call.
  EXPECT_FALSE(std::filesystem::exists(t.home() / "cache" / "apps"));
}

TEST_F(WorkflowLogsTest, FollowWithoutHeadersWhenPiped) {
  script_follow();
  TestContext t;
  ASSERT_TRUE(run(t, command(logs_args(true))).ok());
  // When piped, no headers are printed and no newline is added between attempts, so "on" runs into
  // "x".
  EXPECT_EQ(t.out(), "one\ntwoonx\ny\n");
}

TEST_F(WorkflowLogsTest, FollowBacksOffToFiveSeconds) {
  server_.route("POST", kGetLogs, FakeResponse::json(200, logs_json("A", 1, "a")));
  server_.route("POST", kGetRun,
                json_sequence({run_json("running"), run_json("running"), run_json("running"), run_json("running"),
                               run_json("running"), run_json("running"), run_json("success")}));
  TestContext t;
  ASSERT_TRUE(run(t, command(logs_args(true))).ok());
  EXPECT_EQ(t.out(), "a");
  // When nothing new arrives the interval doubles from 500 ms and is capped at 5000: 500, 1000,
  // 2000, 4000, then 5000 in place of 8000, then 5000 again.
  EXPECT_EQ(sleeps_ms(t), ms({500, 1000, 2000, 4000, 5000, 5000}));
  EXPECT_EQ(t.err(), "Run R finished with status success.\n");
}

TEST(NextLogChunk, ShorterLogsAndSplitCharactersStartOver) {
  // The log holds 4 bytes: a, a two-byte UTF-8 character, and x.
  records::GetWorkflowRunLogsResponse logs{"R", "A", 1, "a\xc3\xa9x", "complete"};
  // The state says 2 bytes were printed, mid-line. That offset falls inside the two-byte
  // character, so the whole log is printed again from the start.
  runs_ns::LogFollowState state{"A", 2, true};
  EXPECT_EQ(runs_ns::next_log_chunk(state, logs, true), "a\xc3\xa9x");
  EXPECT_EQ(state.printed, 4u);
  EXPECT_EQ(runs_ns::next_log_chunk(state, logs, true), "");
  logs.logs += "\n";
  // Only the new newline is printed, and it ends the open line.
  EXPECT_EQ(runs_ns::next_log_chunk(state, logs, true), "\n");
  EXPECT_FALSE(state.mid_line);
}

}  // namespace
}  // namespace brv::commands::apps::workflows
