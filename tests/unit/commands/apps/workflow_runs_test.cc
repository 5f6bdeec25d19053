// `apps workflows runs list`, `get`, `attempts` and `cancel` run in-process
// against the fake service: request bodies, the three output forms, cursor
// hints, the completion lists, the attempt check and the confirmation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/apps/workflows/runs/run_views.h"
#include "error/cli_error.h"
#include "support/golden.h"
#include "unit/commands/apps/apps_run_fixture.h"

namespace brv::commands::apps::workflows::runs {
namespace {

using brv::testing::FakeResponse;
using brv::testing::TestContext;
using run_fixture::kAppWorker;

// Each subcommand posts to one of these paths on the fake service, and the tests read back the
// recorded bodies per path.
constexpr const char* kListRuns = "/api/v3/workersListWorkflowRuns";
constexpr const char* kGetRun = "/api/v3/workersGetWorkflowRun";
constexpr const char* kListAttempts = "/api/v3/workersListWorkflowRunAttempts";
constexpr const char* kCancelRun = "/api/v3/workersCancelWorkflowRun";

constexpr const char* kRun1 = "11111111-1111-4111-8111-111111111111";
constexpr const char* kRun2 = "22222222-2222-4222-8222-222222222222";
constexpr const char* kAttemptA = "aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa";
constexpr const char* kAttemptB = "bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb";
constexpr const char* kAttemptC = "cccccccc-cccc-4ccc-8ccc-cccccccccccc";

// extra is spliced in just before the closing brace, so it must start with a comma; the record
// always has attempt number 2 and no endedAt unless extra adds one.
std::string run_json(const std::string& id, const std::string& attempt, const std::string& extra = "") {
  return R"({"runId":")" + id + R"(","latestAttemptRunId":")" + attempt +
         R"(","workflowKey":"daily","status":"running","startedAt":"2026-01-02T03:04:05Z","attemptNumber":2)" +
         extra + "}";
}

// Every request body starts with the worker id as its first field, so whole bodies are compared as
// this prefix plus the rest.
std::string worker_prefix() { return std::string(R"({"workerId":")") + kAppWorker + "\""; }

class WorkflowRunsTest : public run_fixture::AppsRunTest {
protected:
  // run() takes the top-level command, so each runs subcommand is wrapped in the workflows and
  // apps layers.
  AppsCommand command(RunsCommand runs) { return AppsCommand(WorkflowsCommand(std::move(runs))); }
};

TEST_F(WorkflowRunsTest, ListBodiesFollowTheOptions) {
  server_.route("POST", kListRuns, FakeResponse::json(200, R"({"runs":[]})"));
  TestContext plain;
  // The list::Args fields are workflow key, status, worker id, page as {size, cursor}, and output
  // as {json, plain}.
  ASSERT_TRUE(run(plain, command(list::Args{{}, {}, kAppWorker, {}, {false, true}})).ok());
  TestContext filtered;
  ASSERT_TRUE(run(filtered, command(list::Args{"wk", shared::RunStatusArg::Error, kAppWorker, {5, "c"}, {false, true}}))
                  .ok());
  // With no page options the body still carries pageSize 100, and unset key and status are left
  // out. Set fields follow the order workerId, workflowKey, status, pageSize, cursor.
  EXPECT_EQ(bodies(kListRuns),
            (std::vector<std::string>{worker_prefix() + R"(,"pageSize":100})",
                                      worker_prefix() +
                                          R"(,"workflowKey":"wk","status":"error","pageSize":5,"cursor":"c"})"}));
}

TEST_F(WorkflowRunsTest, ListTableHintsAndCaches) {
  server_.route("POST", kListRuns,
                FakeResponse::json(200, R"({"runs":[)" +
                                            run_json(kRun1, kAttemptA, R"(,"endedAt":"2026-01-02T04:00:00Z")") + "," +
                                            run_json(kRun2, kAttemptB) + R"(],"nextCursor":"c2"})"));
  TestContext table({.stdout_tty = true});
  // The cache is seeded with "old" and kRun2. Afterwards the listed ids come first in listed
  // order, the earlier entries follow, and kRun2 is not repeated.
  brv::testing::write_file(cache_file(table, "workflow-run-ids"), std::string("[\"old\",\"") + kRun2 + "\"]");
  ASSERT_TRUE(run(table, command(list::Args{{}, {}, kAppWorker, {}, {}})).ok());
  // The RUN ID header is padded to 36 characters (6 + 30), the width of a run id, and a run
  // without endedAt shows a dash. Columns are separated by two spaces.
  EXPECT_EQ(table.out(),
            std::string("RUN ID") + std::string(30, ' ') + "  WORKFLOW  STATUS   STARTED AT  ENDED AT\n" + kRun1 +
                "  daily     running  2026-01-02T03:04:05Z  2026-01-02T04:00:00Z\n" + kRun2 +
                "  daily     running  2026-01-02T03:04:05Z  -\n");
  // A nextCursor gives a hint on stderr in table mode, and the plain run below gets the same hint.
  EXPECT_EQ(table.err(), "\nMore runs may be available. Use --cursor c2 to continue.\n");
  EXPECT_EQ(cached(table, "workflow-run-ids"), std::string("[\"") + kRun1 + "\",\"" + kRun2 + "\",\"old\"]");
  // Listing also caches each run's latest attempt id, in listed order, for attempt completion.
  EXPECT_EQ(cached(table, "workflow-attempt-run-ids"), std::string("[\"") + kAttemptA + "\",\"" + kAttemptB + "\"]");

  TestContext plain;
  ASSERT_TRUE(run(plain, command(list::Args{{}, {}, kAppWorker, {}, {false, true}})).ok());
  EXPECT_EQ(plain.out(), std::string(kRun1) + "\tdaily\trunning\t2026-01-02T03:04:05Z\t2026-01-02T04:00:00Z\n" + kRun2 +
                             "\tdaily\trunning\t2026-01-02T03:04:05Z\t-\n");
  EXPECT_EQ(plain.err(), "\nMore runs may be available. Use --cursor c2 to continue.\n");

  TestContext json;
  ASSERT_TRUE(run(json, command(list::Args{{}, {}, kAppWorker, {}, {true, false}})).ok());
  // In JSON mode the cursor stays inside the printed document and stderr stays empty.
  EXPECT_NE(json.out().find("\"nextCursor\": \"c2\""), std::string::npos) << json.out();
  EXPECT_EQ(json.err(), "");
}

// An empty list prints a notice on stderr in table mode, while JSON mode prints the empty array
// with two-space indentation.
TEST_F(WorkflowRunsTest, ListWithoutRuns) {
  server_.route("POST", kListRuns, FakeResponse::json(200, R"({"runs":[]})"));
  TestContext table({.stdout_tty = true});
  ASSERT_TRUE(run(table, command(list::Args{{}, {}, kAppWorker, {}, {}})).ok());
  EXPECT_EQ(table.out(), "");
  EXPECT_EQ(table.err(), "No workflow runs found.\n");
  TestContext json;
  ASSERT_TRUE(run(json, command(list::Args{{}, {}, kAppWorker, {}, {true, false}})).ok());
  EXPECT_EQ(json.out(), "{\n  \"runs\": []\n}\n");
}

TEST_F(WorkflowRunsTest, GetShowsTheInputRequest) {
  // The name holds an escaped newline that is shown as a space. The expiry is passed through as
  // given and not reformatted.
  const std::string request =
      R"(,"workflowInputRequest":{"name":"Approve\nnow","stepKey":"s1","requestPageId":"01234567-89ab-cdef-0123-456789abcdef",)"
      R"("expiresAt":"2026-01-03 10:00 +02:00"})";
  server_.route("POST", kGetRun, FakeResponse::json(200, R"({"run":)" + run_json(kRun1, kAttemptB, request) + "}"));
  TestContext t({.stdout_tty = true});
  // FORCE_HYPERLINK makes the terminal output wrap the answer URL in OSC 8 hyperlink escapes, and
  // NO_COLOR is set so the expected text holds no colour codes.
  t.env().set("FORCE_HYPERLINK", "1");
  t.env().set("NO_COLOR", "1");
  ASSERT_TRUE(run(t, command(get::Args{kRun1, kAppWorker, {}, {}})).ok());
  // The answer URL is the service base URL plus the requestPageId with its dashes removed, so
  // 01234567-89ab-cdef-0123-456789abcdef becomes 0123456789abcdef0123456789abcdef.
  const std::string url = server_.base_url() + "/0123456789abcdef0123456789abcdef";
  // Labels are padded to 16 columns, the 14 of "Attempt run ID" plus two spaces.
  EXPECT_EQ(t.out(), std::string("Run ID          ") + kRun1 +
                         "\nWorkflow        daily\nStatus          running\nStarted at      2026-01-02T03:04:05Z\n"
                         "Ended at        -\nAttempt         2\nAttempt run ID  " + kAttemptB +
                         "\nInput request   Approve now (step s1)\nAnswer at       \x1b]8;;" + url + "\x1b\\" + url +
                         "\x1b]8;;\x1b\\\nExpires at      2026-01-03 10:00 +02:00\n");
  EXPECT_EQ(bodies(kGetRun), std::vector<std::string>{worker_prefix() + R"(,"runId":")" + kRun1 + "\"}"});
  // get caches the attempt id it shows, here the latest one.
  EXPECT_EQ(cached(t, "workflow-attempt-run-ids"), std::string("[\"") + kAttemptB + "\"]");

  TestContext plain;
  ASSERT_TRUE(run(plain, command(get::Args{kRun1, kAppWorker, {}, {false, true}})).ok());
  // Plain mode prints the same fields tab-separated in display order, with the URL bare and the
  // step key in its own field.
  EXPECT_EQ(plain.out(), std::string(kRun1) + "\tdaily\trunning\t2026-01-02T03:04:05Z\t-\t2\t" + kAttemptB +
                             "\tApprove now\ts1\t" + url + "\t2026-01-03 10:00 +02:00\n");
}

TEST_F(WorkflowRunsTest, GetOfAPendingRequestAndOfAnAttempt) {
  // An empty workflowInputRequest counts as pending. The returned attemptRunId is shown in place
  // of latestAttemptRunId.
  server_.route("POST", kGetRun,
                FakeResponse::json(200, R"({"run":)" +
                                            run_json(kRun1, kAttemptB,
                                                     std::string(R"(,"attemptRunId":")") + kAttemptA +
                                                         R"(","workflowInputRequest":{})") +
                                            "}"));
  TestContext t({.stdout_tty = true});
  ASSERT_TRUE(run(t, command(get::Args{kRun1, kAppWorker, kAttemptA, {}})).ok());
  EXPECT_NE(t.out().find(std::string("Attempt run ID  ") + kAttemptA +
                         "\nInput request   pending\nExpires at      -\n"),
            std::string::npos)
      << t.out();
  EXPECT_EQ(t.out().find("Answer at"), std::string::npos);
  // Both attempt ids are cached, the shown attempt first.
  EXPECT_EQ(cached(t, "workflow-attempt-run-ids"), std::string("[\"") + kAttemptA + "\",\"" + kAttemptB + "\"]");
  // --attempt adds attemptRunId to the request body after runId.
  EXPECT_EQ(bodies(kGetRun).back(),
            worker_prefix() + R"(,"runId":")" + kRun1 + R"(","attemptRunId":")" + kAttemptA + "\"}");

  TestContext plain;
  ASSERT_TRUE(run(plain, command(get::Args{kRun1, kAppWorker, {}, {false, true}})).ok());
  // In plain mode a pending request leaves four dashes at the end of the line, which makes up the
  // 9 characters "\t-\t-\t-\t-\n".
  EXPECT_EQ(plain.out().substr(plain.out().size() - 9), "\t-\t-\t-\t-\n");
}

TEST_F(WorkflowRunsTest, GetOfAnAttemptTheServerDidNotReturn) {
  // The response has no attemptRunId, so the requested attempt cannot be confirmed.
  server_.route("POST", kGetRun, FakeResponse::json(200, R"({"run":)" + run_json(kRun1, kAttemptB) + "}"));
  TestContext t({.stdout_tty = true});
  Status status = run(t, command(get::Args{kRun1, kAppWorker, kAttemptA, {}}));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), std::string("The server did not return attempt `") + kAttemptA + "`.");
  EXPECT_EQ(status.error().hint(),
            "This Brivel environment may not support `--attempt` yet. Retry without it to read the latest attempt.");
  // This refusal uses exit code 5, prints nothing and caches nothing.
  EXPECT_EQ(error::exit_code(status.error()), 5);
  EXPECT_EQ(t.out(), "");
  EXPECT_FALSE(std::filesystem::exists(cache_file(t, "workflow-attempt-run-ids")));
}

TEST_F(WorkflowRunsTest, AttemptsInEachMode) {
  // Three attempts, the last still running and without endedAt.
  const std::string attempts = std::string(R"({"runId":")") + kRun1 + R"(","attempts":[)" +
                               R"({"attemptRunId":")" + kAttemptA +
                               R"(","attemptNumber":1,"status":"error","startedAt":"s1","endedAt":"e1"},)" +
                               R"({"attemptRunId":")" + kAttemptB +
                               R"(","attemptNumber":2,"status":"error","startedAt":"s2","endedAt":"e2"},)" +
                               R"({"attemptRunId":")" + kAttemptC +
                               R"(","attemptNumber":3,"status":"running","startedAt":"s3"}],"nextCursor":"c"})";
  server_.route("POST", kListAttempts, FakeResponse::json(200, attempts));
  TestContext table({.stdout_tty = true});
  ASSERT_TRUE(run(table, command(attempts::Args{kRun1, kAppWorker, {}, {}})).ok());
  // ATTEMPT is padded to its own 7 characters plus two spaces, so "1" is followed by 8 spaces.
  // ATTEMPT RUN ID is padded to 36 (14 + 22).
  EXPECT_EQ(table.out(), std::string("ATTEMPT  ATTEMPT RUN ID") + std::string(22, ' ') +
                             "  STATUS   STARTED AT  ENDED AT\n1        " + kAttemptA + "  error    s1  e1\n2        " +
                             kAttemptB + "  error    s2  e2\n3        " + kAttemptC + "  running  s3  -\n");
  // The attempts hint says "are available", where the runs list says "may be available".
  EXPECT_EQ(table.err(), "\nMore attempts are available. Use --cursor c to continue.\n");
  // Attempt ids are cached in reverse of the listed order, highest attempt number first.
  EXPECT_EQ(cached(table, "workflow-attempt-run-ids"),
            std::string("[\"") + kAttemptC + "\",\"" + kAttemptB + "\",\"" + kAttemptA + "\"]");
  EXPECT_EQ(bodies(kListAttempts).front(), worker_prefix() + R"(,"runId":")" + kRun1 + R"(","pageSize":100})");

  TestContext plain;
  ASSERT_TRUE(run(plain, command(attempts::Args{kRun1, kAppWorker, {7, "k"}, {false, true}})).ok());
  EXPECT_EQ(plain.out(), std::string("1\t") + kAttemptA + "\terror\ts1\te1\n2\t" + kAttemptB + "\terror\ts2\te2\n3\t" +
                             kAttemptC + "\trunning\ts3\t-\n");
  // Unlike list, attempts in plain mode writes no cursor hint to stderr, even though the response
  // has a nextCursor.
  EXPECT_EQ(plain.err(), "");
  EXPECT_EQ(bodies(kListAttempts).back(),
            worker_prefix() + R"(,"runId":")" + kRun1 + R"(","pageSize":7,"cursor":"k"})");
}

TEST_F(WorkflowRunsTest, AttemptsWithoutAny) {
  server_.route("POST", kListAttempts,
                FakeResponse::json(200, std::string(R"({"runId":")") + kRun1 + R"(","attempts":[]})"));
  TestContext table({.stdout_tty = true});
  ASSERT_TRUE(run(table, command(attempts::Args{kRun1, kAppWorker, {}, {}})).ok());
  EXPECT_EQ(table.out(), "");
  // No attempts gives a notice on stderr and empty stdout.
  EXPECT_EQ(table.err(), "No attempts found for this run.\n");
}

TEST_F(WorkflowRunsTest, CancelNeedsConfirmationWithoutATerminal) {
  server_.route("POST", kCancelRun, FakeResponse::json(200, "{}"));
  TestContext t({.stdout_tty = true});
  // The third field is the --yes flag, left false, so the command refuses before sending any
  // request.
  Status status = run(t, command(cancel::Args{kRun1, kAppWorker, false, {}}));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), std::string("Cancelling workflow run ") + kRun1 + " requires confirmation.");
  EXPECT_EQ(status.error().hint(), "Use --yes to cancel without confirmation in a non-interactive environment.");
  EXPECT_EQ(error::exit_code(status.error()), 1);
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(WorkflowRunsTest, CancelOutcomes) {
  struct Case {
    const char* status;
    bool already_finished;
    const char* table_err;
  };
  // Each case is a status plus an alreadyFinished flag. Not already finished gives the check-mark
  // line, finished with another status gives a warning that names the status, and finished as
  // cancelled gives the already-cancelled warning.
  const Case cases[] = {
      {"cancelled", false, "\u2714 Cancelled workflow run R\n"},
      {"success", true, "warning: Workflow run R already finished with status success\n"},
      {"cancelled", true, "warning: Workflow run R was already cancelled\n"},
  };
  for (const Case& c : cases) {
    const std::string body =
        std::string(R"({"run":{"runId":"R","latestAttemptRunId":"A","workflowKey":"k","status":")") +
                             c.status + R"(","startedAt":"s","attemptNumber":1},"alreadyFinished":)" +
                             (c.already_finished ? "true" : "false") + "}";
    server_.route("POST", kCancelRun, FakeResponse::json(200, body));
    TestContext table({.stdout_tty = true});
    ASSERT_TRUE(run(table, command(cancel::Args{kRun1, kAppWorker, true, {}})).ok());
    // In table mode every outcome is written to stderr and nothing to stdout.
    EXPECT_EQ(table.out(), "");
    EXPECT_EQ(table.err(), c.table_err);
    TestContext plain;
    ASSERT_TRUE(run(plain, command(cancel::Args{kRun1, kAppWorker, true, {false, true}})).ok());
    EXPECT_EQ(plain.out(), std::string("R\t") + c.status + "\n");
    // Cancel writes no completion cache, so the cache directory is never created.
    EXPECT_FALSE(std::filesystem::exists(plain.home() / "cache" / "apps"));
  }
  EXPECT_EQ(bodies(kCancelRun).front(), worker_prefix() + R"(,"runId":")" + kRun1 + "\"}");
}

TEST(ReplaceControlChars, EveryControlCharacterBecomesOneSpace) {
  // The literal is split after \x7f so the hex escape does not swallow the d. C0 characters, DEL
  // and the C1 characters U+0085 and U+009F each become one space, while U+00A0 and U+00E9 are
  // kept.
  EXPECT_EQ(replace_control_chars("a\nb\tc\x7f" "d\u0085e\u009fz\u00a0\u00e9"), "a b c d e z\u00a0\u00e9");
}

TEST(InputRequestDetails, AnswerIdFallsBackAndLosesItsDashes) {
  const InputRequestDetails details = input_request_details(
      nlohmann::json::parse(R"({"requestPageId":5,"databaseBlockId":"ab-cd","stepKey":"x\u001by"})"), "https://b");
  EXPECT_EQ(details, (InputRequestDetails{std::nullopt, "x y", "https://b/abcd", std::nullopt}));
  // Input that is not an object yields details with every field empty.
  EXPECT_EQ(input_request_details(nlohmann::json("text"), "https://b"), InputRequestDetails{});
}

}  // namespace
}  // namespace brv::commands::apps::workflows::runs
