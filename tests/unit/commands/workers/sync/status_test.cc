/*
 * Tests the sync status command against a local server that answers the status endpoint with
 * fixture tasks. The fixture sets the token, workspace and base URL variables and builds args for
 * a fixed worker; subclasses choose which streams are terminals. JSON output lists every member
 * with a "_tag" per row, plain output prints eleven tab-separated fields, and the styled text goes
 * to standard error, redrawn in place while watching until a poll fails. The tests also check that
 * server text loses its control sequences, how an unmatched capability key fails and the exit
 * codes of request errors.
 */
#include "commands/workers/sync_args.h"

#include <gtest/gtest.h>

#include <chrono>

#include "error/cli_error.h"
#include "support/fake_brivel.h"
#include "support/test_context.h"
#include "unit/commands/workers/sync/sync_fixtures.h"

namespace brv::commands::workers::sync::status {
namespace {

using brv::testing::FakeBrivel;
using brv::testing::FakeResponse;
using brv::testing::TestContext;
using namespace brv::testing::sync_fixtures;

constexpr const char* kStatusPath = "/api/v3/workersGetSyncStatus";

// The database line is built from the server's URL and the collection id, so base must be the
// running server's base_url.
std::string sync_block(const std::string& base) {
  return "\x1b[1mk  \x1b[32mHEALTHY\x1b[0m\n"
         "  Database:        \x1b[2m" + base + "/ds/col-1\x1b[0m\n"
         "  Schedule:        every 5m\n"
         "  \x1b[1mHealth\x1b[0m\n"
         "    execution      \x1b[31mLast run failed\x1b[0m\n"
         "                 \x1b[2mboom\x1b[0m\n"
         "    scheduling     \x1b[2mOn time\x1b[0m\n"
         "  \x1b[1mStats\x1b[0m\n"
         "    Last succeeded:  1m ago\n"
         "    Last completed:  \x1b[2mnever\x1b[0m\n"
         "    Next run:        in 1m\n"
         "    Cycle:           3 upserts, 1 deletes\n"
         "    Total:           7 upserts, 2 deletes\n"
         "    Avg run:         1.5s\n";
}

// The ai_connector fixture is shown as RUNNING while executing, although its JSON status is
// "initializing", with no schedule and "running now" as its next run.
const std::string kAiBlock =
    "\x1b[1ma  \x1b[32mRUNNING\x1b[0m\n"
    "  AI connector ID: \x1b[2mnot created\x1b[0m\n"
    "  Schedule:        unknown\n"
    "  \x1b[1mHealth\x1b[0m\n"
    "  \x1b[1mStats\x1b[0m\n"
    "    Last succeeded:  \x1b[2mnever\x1b[0m\n"
    "    Last completed:  \x1b[2mnever\x1b[0m\n"
    "    Next run:        \x1b[1mrunning now\x1b[0m\n"
    "    Cycle:           3 upserts, 1 deletes\n"
    "    Total:           7 upserts, 2 deletes\n"
    "    Avg run:         \x1b[2m-\x1b[0m\n";

class SyncStatusTest : public ::testing::Test {
protected:
  // Options select which streams count as terminals; the variables point the command at the local
  // server with a token and workspace.
  explicit SyncStatusTest(TestContext::Options options = {}) : t_(options) {
    t_.env().set("BRIVEL_API_TOKEN", "tok");
    t_.env().set("BRIVEL_WORKSPACE_ID", "ws-1");
    t_.env().set("BRIVEL_BASE_URL", server_.base_url());
  }
  // status_body wraps the tasks text into the response, so an empty string gives a response with
  // no tasks.
  void answer(const std::string& tasks) {
    server_.route("POST", kStatusPath, FakeResponse::json(200, status_body(tasks)));
  }
  Args args() const {
    Args a;
    a.worker_id = kWorker;
    return a;
  }

  FakeBrivel server_;
  TestContext t_;
};

TEST_F(SyncStatusTest, JsonTagsEachRowAndWritesEveryOptionalMember) {
  answer(ai_task_json() + "," + sync_task_json());
  Args a = args();
  a.output.json = true;
  ASSERT_TRUE(run(t_.ctx(), a));
  const std::string out = t_.out();
  const std::string stats_nulls =
      "    \"stats\": {\n"
      "      \"lastExecutionStartedAt\": null,\n      \"lastSucceededAt\": null,\n"
      "      \"lastCompletedAt\": null,\n      \"lastFailedAt\": null,\n      \"failingSince\": null,\n"
      "      \"consecutiveFailureCount\": 0,\n      \"lastFailureErrorMessage\": null,\n"
      "      \"lastSystemErrorMessage\": null,\n      \"recentRunDurationsMs\": [],\n"
      "      \"cycleStartedAt\": null,\n      \"totalUpsertsProcessed\": 7,\n      \"totalDeletesProcessed\": 2,\n"
      "      \"cycleUpsertsProcessed\": 3,\n      \"cycleDeletesProcessed\": 1,\n"
      "      \"consecutiveEmptyResponseCount\": 4,\n      \"consecutiveHasMoreCount\": 5\n    },\n";
  // Compares everything before the sync row: the ai row starts with "_tag" and writes each
  // optional member as null instead of leaving it out.
  EXPECT_EQ(out.substr(0, out.find("  {\n    \"_tag\": \"sync\"")),
            "[\n  {\n    \"_tag\": \"ai_connector\",\n    \"capabilityKey\": \"a\",\n"
            "    \"status\": \"initializing\",\n    \"executing\": true,\n    \"checks\": [],\n"
            "    \"lastHealthyAt\": null,\n    \"erroringSince\": null,\n    \"disabled\": false,\n"
            "    \"schedule\": null,\n" + stats_nulls +
            "    \"nextRunAt\": null,\n    \"aiConnectorId\": null\n  },\n");
  EXPECT_NE(out.find("\"error\": null"), std::string::npos);
  EXPECT_NE(out.find("\"schedule\": {\n      \"intervalMs\": 300000,\n      \"type\": \"interval\"\n    }"),
            std::string::npos) << out;
  // Timestamps keep their number form: an integral value prints with ".0" and nextRunAt keeps its
  // .4 fraction.
  EXPECT_NE(out.find("\"lastSucceededAt\": 1699999940000.0"), std::string::npos);
  EXPECT_NE(out.find("\"nextRunAt\": 1700000090000.4,\n    \"collectionId\": \"col-1\"\n  }\n]\n"),
            std::string::npos) << out;
  EXPECT_EQ(t_.err(), "");
}

TEST_F(SyncStatusTest, JsonAndPlainNeverFailOnAnUnmatchedKey) {
  answer(sync_task_json());
  Args a = args();
  a.capability_key = "nope";
  a.output.json = true;
  ASSERT_TRUE(run(t_.ctx(), a));
  // In JSON and plain form an unmatched key gives an empty array and success, while the text form
  // fails with exit code 5 (see NoTasks).
  EXPECT_EQ(t_.out(), "[]\n");
  a.output.json = false;
  a.output.plain = true;
  ASSERT_TRUE(run(t_.ctx(), a));
  EXPECT_EQ(t_.out(), "[]\n");
  EXPECT_EQ(t_.err(), "");
}

TEST_F(SyncStatusTest, PlainHasElevenFieldsPerRow) {
  answer(sync_task_json() + "," + ai_task_json());
  Args a = args();
  a.output.plain = true;
  ASSERT_TRUE(run(t_.ctx(), a));
  // Rows keep server order, fields with no value stay empty between tabs, and nextRunAt loses its
  // fraction in plain form.
  EXPECT_EQ(t_.out(),
            "k\thealthy\tfalse\terror\thealthy\t\tcol-1\t7\t2\t0\t1700000090000\n"
            "a\tinitializing\ttrue\t\t\t\t\t7\t2\t0\t\n");
  const auto sent = server_.requests_to(kStatusPath);
  ASSERT_EQ(sent.size(), 1u);
  // One request per run, with only the worker id in the body.
  EXPECT_EQ(sent[0].body, std::string(R"({"workerId":")") + kWorker + "\"}");
}

TEST_F(SyncStatusTest, ServerTextIsMadeSafeInPlainAndText) {
  // Escape sequences sit in the capability key, a check description and the connector id, the key
  // also holds a tab, and the status is not one of the known values.
  answer(R"({"capabilityKey":"k\u001b[31m\tx","capabilityType":"ai_connector","status":"weird","executing":false,)"
         R"("checks":[{"slug":"s","status":"ok","description":"d\u001b]0;t\u0007"}],"disabled":true,)"
         R"("schedule":{"type":"continuous"},"stats":)" + stats_json() + R"(,"aiConnectorId":"ai\u001b[2J"})");
  Args a = args();
  a.output.plain = true;
  ASSERT_TRUE(run(t_.ctx(), a));
  // Plain form drops the escape sequences and turns the tab into a space, keeping the unknown
  // status as sent.
  EXPECT_EQ(t_.out(), "k x\tweird\tfalse\t\t\t\tai\t7\t2\t0\t\n");
  a.output.plain = false;
  a.no_watch = true;
  // A new context with stdout a terminal and no_watch gives the text form once on standard error:
  // the unknown status is upper-cased and a disabled task shows "disabled" as its next run.
  TestContext table({.stdout_tty = true});
  table.env().set("BRIVEL_API_TOKEN", "tok");
  table.env().set("BRIVEL_WORKSPACE_ID", "ws-1");
  table.env().set("BRIVEL_BASE_URL", server_.base_url());
  ASSERT_TRUE(run(table.ctx(), a));
  EXPECT_EQ(table.err(),
            "\x1b[1mk x  WEIRD\x1b[0m\n"
            "  AI connector ID: \x1b[2mai\x1b[0m\n"
            "  Schedule:        continuous\n"
            "  \x1b[1mHealth\x1b[0m\n"
            "    s              \x1b[2md\x1b[0m\n"
            "  \x1b[1mStats\x1b[0m\n"
            "    Last succeeded:  \x1b[2mnever\x1b[0m\n"
            "    Last completed:  \x1b[2mnever\x1b[0m\n"
            "    Next run:        \x1b[2mdisabled\x1b[0m\n"
            "    Cycle:           3 upserts, 1 deletes\n"
            "    Total:           7 upserts, 2 deletes\n"
            "    Avg run:         \x1b[2m-\x1b[0m\n");
}

class SyncStatusTableTest : public SyncStatusTest {
protected:
  // Only stdout is a terminal, so the text form is chosen but, with standard error not a terminal,
  // it is printed once without watching.
  SyncStatusTableTest() : SyncStatusTest({.stdout_tty = true}) { t_.env().set("NO_COLOR", "1"); }
};

TEST_F(SyncStatusTableTest, StderrNotATerminalPrintsTheStyledTextOnce) {
  answer(sync_task_json() + "," + ai_task_json());
  ASSERT_TRUE(run(t_.ctx(), args()));
  // The two task blocks are separated by a blank line, and nothing reaches standard output.
  EXPECT_EQ(t_.err(), sync_block(server_.base_url()) + "\n" + kAiBlock);
  EXPECT_EQ(t_.out(), "");
  EXPECT_EQ(server_.requests_to(kStatusPath).size(), 1u);
}

TEST_F(SyncStatusTableTest, NoTasks) {
  answer("");
  ASSERT_TRUE(run(t_.ctx(), args()));
  // With no tasks at all the text form prints a notice and succeeds; a key that matches none of
  // the tasks is an error with exit code 5 instead.
  EXPECT_EQ(t_.err(), "No sync or ai_connector capabilities found for this worker.\n");

  answer(sync_task_json());
  Args a = args();
  a.capability_key = "other";
  Status status = run(t_.ctx(), a);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "No sync or ai_connector tasks found for capability 'other'");
  EXPECT_EQ(status.error().hint(), "Check the capability key with `brv workers capabilities list`.");
  EXPECT_EQ(exit_code(status.error()), 5);
}

TEST_F(SyncStatusTableTest, RequestErrorsComeBeforeAnyOutput) {
  server_.route("POST", kStatusPath, FakeResponse::json(500, R"({"message":"down"})"));
  Status status = run(t_.ctx(), args());
  ASSERT_FALSE(status);
  EXPECT_EQ(exit_code(status.error()), 5);
  // A 500 answer fails with exit code 5 before anything is drawn.
  EXPECT_EQ(status.error().message().rfind("Failed to get sync status", 0), 0u) << status.error().message();
  EXPECT_EQ(t_.err(), "");
}

class SyncWatchTest : public SyncStatusTest {
protected:
  // Both streams are terminals, so the command watches: it hides the cursor, redraws after each
  // interval and shows the cursor again when it stops.
  SyncWatchTest() : SyncStatusTest({.stdout_tty = true, .stderr_tty = true}) {}
};

TEST_F(SyncWatchTest, RedrawsInPlaceUntilAPollFails) {
  server_.route("POST", kStatusPath,
                std::vector<FakeResponse>{FakeResponse::json(200, status_body(sync_task_json() + "," + ai_task_json())),
                                          FakeResponse::json(200, status_body("")),
                                          FakeResponse::json(200, status_body(ai_task_json())),
                                          FakeResponse::json(503, R"({"message":"gone"})")});
  Args a = args();
  a.interval = 3;
  Status status = run(t_.ctx(), a);
  ASSERT_FALSE(status);
  EXPECT_EQ(exit_code(status.error()), 5);

  const std::string footer = "\n\x1b[2mPolling every 3s · press Ctrl+C to exit\x1b[0m\n";
  const std::string first = sync_block(server_.base_url()) + "\n" + kAiBlock + footer;
  const std::string empty = "No sync or ai_connector capabilities found for this worker.\n";
  const std::string third = kAiBlock + footer;
  // Each redraw moves the cursor up over the previous frame and clears below it: the first frame
  // is 14 sync lines, one blank, 11 ai lines and the 2 footer lines, 28 in all, and the empty
  // notice is 1 line, hence 28A then 1A.
  EXPECT_EQ(t_.err(), "\x1b[?25l"
                      "\x1b[J" + first +
                      "\x1b[28A\x1b[J" + empty +
                      "\x1b[1A\x1b[J" + third +
                      "\x1b[?25h");
  // Four polls with a 3 s sleep between each pair gives three sleeps; none follows the failing
  // poll.
  EXPECT_EQ(server_.requests_to(kStatusPath).size(), 4u);
  EXPECT_EQ(t_.clock().sleeps(), (std::vector<platform::Clock::Duration>(3, std::chrono::seconds(3))));
}

TEST_F(SyncWatchTest, IntervalZeroNeverSleepsAndNoWatchPrintsOnce) {
  server_.route("POST", kStatusPath,
                std::vector<FakeResponse>{FakeResponse::json(200, status_body(ai_task_json())),
                                          FakeResponse::json(401, "{}")});
  Args a = args();
  a.interval = 0;
  Status status = run(t_.ctx(), a);
  ASSERT_FALSE(status);
  // A 401 answer gives exit code 4, where the server errors above give 5; with interval 0 the
  // footer is still printed but no sleep is recorded.
  EXPECT_EQ(exit_code(status.error()), 4);
  EXPECT_TRUE(t_.clock().sleeps().empty());
  EXPECT_NE(t_.err().find("Polling every 0s · press Ctrl+C to exit"), std::string::npos);

  answer(ai_task_json());
  a.no_watch = true;
  TestContext once({.stdout_tty = true, .stderr_tty = true});
  once.env().set("BRIVEL_API_TOKEN", "tok");
  once.env().set("BRIVEL_WORKSPACE_ID", "ws-1");
  once.env().set("BRIVEL_BASE_URL", server_.base_url());
  ASSERT_TRUE(run(once.ctx(), a));
  // no_watch prints the block alone, with no cursor control or footer, even though both streams
  // are terminals.
  EXPECT_EQ(once.err(), kAiBlock);
}

}  // namespace
}  // namespace brv::commands::workers::sync::status
