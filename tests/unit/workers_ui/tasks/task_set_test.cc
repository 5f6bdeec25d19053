/*
 * Tests the set of background API tasks run against a fake service. start() queues a task unless
 * another task with the same key is in flight. poll() waits up to a timeout and hands back one
 * completion at a time, in the order tasks finish, carrying the task's label, key, method, elapsed
 * time on the injected clock and a typed result. next() polls until something finishes, and
 * run_one() runs a single task in a fresh set. Successful triggers and pause/resume send a
 * follow-up sync status request, and health sweeps are capped at kMaxSweepInFlight concurrent
 * requests.
 */
#include "workers_ui/tasks/task_set.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "records/record_writer.h"
#include "support/api_clients.h"
#include "support/captured_file.h"
#include "support/fake_brivel.h"

namespace brv::workers_ui::tasks {
namespace {

using namespace std::chrono_literals;
using testing::FakeBrivel;
using testing::FakeResponse;
using testing::LoggedRequest;

constexpr const char* kListWorkers = "/api/v3/workersListWorkers";
constexpr const char* kListCapabilities = "/api/v3/workersListCapabilities";
constexpr const char* kGetSyncStatus = "/api/v3/workersGetSyncStatus";
constexpr const char* kListRuns = "/api/v3/workersListRunsForWorker";
constexpr const char* kListSecrets = "/api/v3/workersListSecrets";
constexpr const char* kGetOauthToken = "/api/v3/workersGetOauthToken";
constexpr const char* kGetRunLogs = "/api/v3/workersGetRunLogs";
constexpr const char* kForceRun = "/api/v3/workersSyncForceRun";
constexpr const char* kUpdateDisabled = "/api/v3/workersUpdateCapabilityDisabled";

// Failing answers reuse this body, and its name and message appear in error texts as "(status
// reason name): message".
constexpr const char* kErrorBody = R"({"message":"boom","name":"WorkersInternalError"})";

records::SyncTaskStatus sync_status(std::string key, std::string word, records::CapabilityType kind) {
  records::SyncTaskStatus task;
  task.capability_key = std::move(key);
  task.status = std::move(word);
  task.capability_type = kind;
  return task;
}

// The body is built through the record writer, so it has the shape the client parses; value()
// expects the encoding to succeed.
std::string sync_status_body(std::vector<records::SyncTaskStatus> tasks) {
  records::GetSyncStatusResponse response;
  response.sync_tasks = std::move(tasks);
  return records::to_compact(response).value();
}

class TuiTaskSetTest : public ::testing::Test {
protected:
  // server_ is declared before client_, so it is already constructed when its base URL is read
  // here.
  TuiTaskSetTest() : client_(testing::api_client(server_.base_url(), "tok_secret")) {}

  // The proxy variables are cleared once for the suite, so requests to the local fake service are
  // not sent through a proxy named in the environment.
  static void SetUpTestSuite() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      ::unsetenv(name);
  }

  // A valid answer on every path the tasks use.
  void serve_all() {
    server_.route("POST", kListWorkers, FakeResponse::json(200, R"({"workers":[]})"));
    server_.route("POST", kListCapabilities, FakeResponse::json(200, R"({"capabilities":[]})"));
    server_.route("POST", kGetSyncStatus, FakeResponse::json(200, sync_status_body({})));
    server_.route("POST", kListRuns, FakeResponse::json(200, R"({"runs":[],"nextCursor":"n2"})"));
    server_.route("POST", kListSecrets, FakeResponse::json(200, R"({"secrets":[]})"));
    server_.route("POST", kGetOauthToken,
                  FakeResponse::json(200, R"({"accessToken":"tok_oauth_secret","expiresAt":"2030-01-01"})"));
    server_.route("POST", kGetRunLogs, FakeResponse::json(200, R"({"logs":"line 1\n"})"));
    server_.route("POST", kForceRun, FakeResponse::json(200, R"({"success":true})"));
    server_.route("POST", kUpdateDisabled,
                  FakeResponse::json(200, R"({"capability":{"_tag":"sync","key":"k","disabled":true}})"));
  }

  // Polls until a task finishes.
  static TuiTaskCompletion next(TuiTaskSet& set) {
    // 200 polls of 50 ms allow about ten seconds for a task to finish.
    for (int i = 0; i < 200; ++i) {
      if (auto completion = set.poll(50ms)) return std::move(*completion);
    }
    ADD_FAILURE() << "no task finished";
    // The function must return a completion and there is none; ADD_FAILURE records the reason
    // before the process stops.
    std::abort();
  }

  TuiTaskCompletion run_one(TuiTask task) {
    // Each call uses a new set on the fixture's client and clock, so no key from an earlier case
    // is still in flight.
    TuiTaskSet set(client_, clock_);
    EXPECT_TRUE(set.start(std::move(task)));
    TuiTaskCompletion completion = next(set);
    EXPECT_TRUE(set.empty());
    return completion;
  }

  FakeBrivel server_;
  platform::FakeClock clock_;
  api::ApiClient client_;
};

TEST_F(TuiTaskSetTest, RequestBodies) {
  serve_all();
  struct Case {
    TuiTask task;
    const char* path;
    const char* body;
  };
  // A row hint such as the 4 in LoadSyncHealth is not sent. LoadRuns always sends a page size of
  // 100 and adds a cursor only when one is given.
  const Case cases[] = {
      {LoadSyncHealth{4, "W"}, kGetSyncStatus, R"({"workerId":"W"})"},
      {LoadCapabilities{"W"}, kListCapabilities, R"({"workerId":"W"})"},
      {LoadSyncStatus{"W"}, kGetSyncStatus, R"({"workerId":"W"})"},
      {LoadRuns{std::nullopt, "W"}, kListRuns, R"({"workerId":"W","pageSize":100})"},
      {LoadRuns{"c2", "W"}, kListRuns, R"({"workerId":"W","pageSize":100,"cursor":"c2"})"},
      {LoadSecrets{"W"}, kListSecrets, R"({"workerId":"W"})"},
      {LoadOauthToken{"W", "gh"}, kGetOauthToken, R"({"workerId":"W","oauthCapabilityKey":"gh"})"},
      {LoadWorkers{}, kListWorkers, "{}"},
      {LoadRunLogs{"W", "r1"}, kGetRunLogs, R"({"workerId":"W","runId":"r1"})"},
      {Trigger{CapabilityType::Sync, "W", "k"}, kForceRun, R"({"workerId":"W","capabilityKey":"k"})"},
      {PauseResume{CapabilityType::Sync, true, "W", "k"}, kUpdateDisabled,
       R"({"workerId":"W","capabilityKey":"k","capabilityType":"sync","disabled":true})"},
      {PauseResume{CapabilityType::AiConnector, false, "W", "k"}, kUpdateDisabled,
       R"({"workerId":"W","capabilityKey":"k","capabilityType":"ai_connector","disabled":false})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // The log is cleared for each case, so requests[0] is this case's first request.
    server_.clear_log();
    const TuiTaskCompletion done = run_one(c.task);
    // Each task alternative yields the result alternative at the same position in its variant.
    EXPECT_EQ(done.result.index(), c.task.index());
    EXPECT_EQ(tui_task_error_text(done.result), std::nullopt);
    EXPECT_EQ(done.label, tui_task_label(c.task));
    EXPECT_EQ(done.key, tui_task_key(c.task));
    EXPECT_EQ(done.method, tui_task_method(c.task));

    const auto requests = server_.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, c.path);
    EXPECT_EQ(requests[0].body, c.body);
    EXPECT_EQ(requests[0].header("authorization"), "Bearer tok_secret");
    EXPECT_EQ(requests[0].header("content-type"), "application/json");
    // Only triggers and pause/resume send a second request: a sync status refresh for the same
    // worker.
    const bool refreshes = std::holds_alternative<Trigger>(c.task) || std::holds_alternative<PauseResume>(c.task);
    ASSERT_EQ(requests.size(), refreshes ? 2u : 1u);
    if (refreshes) {
      EXPECT_EQ(requests[1].path, kGetSyncStatus);
      EXPECT_EQ(requests[1].body, R"({"workerId":"W"})");
    }
  }
}

TEST_F(TuiTaskSetTest, ResultsCarryTheTaskFields) {
  serve_all();
  {
    auto done = run_one(LoadRuns{"c2", "W"});
    const auto& runs = std::get<RunsLoaded>(done.result);
    EXPECT_EQ(runs.worker_id, "W");
    // A cursor means a following page, so its runs are marked to be appended; the first page
    // without a cursor is not.
    EXPECT_TRUE(runs.append);
    EXPECT_EQ(runs.outcome.value().next_cursor, "n2");
    EXPECT_FALSE(std::get<RunsLoaded>(run_one(LoadRuns{std::nullopt, "W"}).result).append);
  }
  {
    auto done = run_one(LoadSyncHealth{7, "W"});
    const auto& health = std::get<SyncHealthLoaded>(done.result);
    EXPECT_EQ(health.worker_id, "W");
    // The row hint comes back unchanged in the result. With no sync tasks in the answer the health
    // is empty, and a health load carries no label.
    EXPECT_EQ(health.row_hint, 7u);
    EXPECT_EQ(health.health, std::nullopt);
    EXPECT_EQ(done.label, std::nullopt);
  }
  {
    auto done = run_one(LoadRunLogs{"W", "r1"});
    const auto& logs = std::get<RunLogsLoaded>(done.result);
    EXPECT_EQ(logs.run_id, "r1");
    EXPECT_EQ(logs.outcome.value().logs, "line 1\n");
  }
}

TEST_F(TuiTaskSetTest, PauseFailureUsesTheKindInItsContext) {
  server_.route("POST", kUpdateDisabled, FakeResponse::json(500, kErrorBody));
  const auto done = run_one(PauseResume{CapabilityType::Sync, true, "W", "k"});
  EXPECT_EQ(done.label, "Pause sync \"k\"");
  // The reported method comes from the task, which gives PATCH, while the fake service answered
  // the request on its POST route.
  EXPECT_EQ(done.method, "PATCH");
  // Pause/resume has no key, so a second one is never held back.
  EXPECT_EQ(done.key, std::nullopt);
  const auto& result = std::get<PausedOrResumed>(done.result);
  EXPECT_EQ(result.worker_id, "W");
  EXPECT_EQ(result.kind, CapabilityType::Sync);
  EXPECT_TRUE(result.pause);
  const auto& error = result.outcome.error();
  EXPECT_EQ(error.message, "Unable to update sync capability (500 Internal Server Error WorkersInternalError): boom");
  EXPECT_EQ(error.status, 500);
  EXPECT_EQ(error.kind, error::TuiErrorKind::Api);
  EXPECT_EQ(tui_task_status(done.result), 500);
  EXPECT_EQ(server_.requests_to(kGetSyncStatus).size(), 0u);  // no refresh after a failure
}

TEST_F(TuiTaskSetTest, TriggerRefreshesTheCapabilityStatus) {
  serve_all();
  // The answer says success false, yet the result is still a success; its status comes from the
  // follow-up request.
  server_.route("POST", kForceRun, FakeResponse::json(200, R"({"success":false})"));
  server_.route("POST", kGetSyncStatus,
                FakeResponse::json(200, sync_status_body({sync_status("k", "healthy", CapabilityType::AiConnector),
                                                          sync_status("k", "warning", CapabilityType::Sync),
                                                          sync_status("k", "error", CapabilityType::Sync)})));
  // The refresh takes the first Sync entry with key "k". The AiConnector entry is skipped by type,
  // and "warning" is listed before "error".
  const auto done = run_one(Trigger{CapabilityType::Sync, "W", "k"});
  const auto& result = std::get<Triggered>(done.result);
  EXPECT_EQ(result.worker_id, "W");
  const auto& refreshed = result.outcome.value();
  ASSERT_TRUE(refreshed);
  EXPECT_EQ(refreshed->status, "warning");
  EXPECT_EQ(done.label, "Trigger sync \"k\"");
  EXPECT_EQ(done.method, "POST");
}

TEST_F(TuiTaskSetTest, TriggerWhoseRefreshFailsIsASuccessWithoutStatus) {
  server_.route("POST", kForceRun, FakeResponse::json(200, R"({"success":true})"));
  server_.route("POST", kGetSyncStatus, FakeResponse::json(500, kErrorBody));
  const auto done = run_one(Trigger{CapabilityType::Sync, "W", "k"});
  const auto& result = std::get<Triggered>(done.result);
  // The trigger itself succeeded, so a failed refresh leaves a success with no status and no error
  // text. The reported status is the trigger's 200, and the refresh was still sent once.
  EXPECT_EQ(result.outcome.value(), std::nullopt);
  EXPECT_EQ(tui_task_error_text(done.result), std::nullopt);
  EXPECT_EQ(tui_task_status(done.result), 200);
  EXPECT_EQ(server_.requests_to(kGetSyncStatus).size(), 1u);
}

TEST_F(TuiTaskSetTest, TriggerFailure) {
  server_.route("POST", kForceRun, FakeResponse::json(404, kErrorBody));
  const auto done = run_one(Trigger{CapabilityType::AiConnector, "W", "k"});
  const auto& error = std::get<Triggered>(done.result).outcome.error();
  EXPECT_EQ(error.message, "Failed to trigger sync (404 Not Found WorkersInternalError): boom");
  EXPECT_EQ(error.status, 404);
  // No refresh follows a failed trigger.
  EXPECT_EQ(server_.requests_to(kGetSyncStatus).size(), 0u);
}

// Token answers map to three states: present (with an optional expiry), not connected on 404, and
// failed for anything else. None of them counts as error text for the task.
TEST_F(TuiTaskSetTest, OauthTokenStates) {
  struct Case {
    FakeResponse response;
    OauthTokenState state;
  };
  const Case cases[] = {
      {FakeResponse::json(200, R"({"accessToken":"tok_oauth_secret","expiresAt":"2030-01-01"})"),
       OauthTokenPresent{"2030-01-01"}},
      {FakeResponse::json(200, R"({"accessToken":"tok_oauth_secret"})"), OauthTokenPresent{std::nullopt}},
      {FakeResponse::json(404, kErrorBody), OauthTokenNotConnected{}},
      {FakeResponse::json(500, kErrorBody),
       OauthTokenFailed{"Failed to get OAuth token (500 Internal Server Error WorkersInternalError): boom"}},
      {FakeResponse::json(200, "not json"), OauthTokenFailed{"Failed to parse get OAuth token response"}},
      // Not found only counts as an API error: an unauthorised read is a failure.
      {FakeResponse::json(401, kErrorBody), OauthTokenFailed{"Failed to get OAuth token: unauthorized"}},
  };
  for (const Case& c : cases) {
    server_.route("POST", kGetOauthToken, c.response);
    const auto done = run_one(LoadOauthToken{"W", "gh"});
    const auto& result = std::get<OauthTokenLoaded>(done.result);
    EXPECT_EQ(result.state, c.state) << c.response.body;
    EXPECT_EQ(result.worker_id, "W");
    EXPECT_EQ(result.capability_key, "gh");
    EXPECT_EQ(done.label, std::nullopt);
    EXPECT_EQ(tui_task_error_text(done.result), std::nullopt);
  }
}

TEST_F(TuiTaskSetTest, FailuresBecomeErrorTexts) {
  struct Case {
    TuiTask task;
    const char* path;
    FakeResponse response;
    std::string message;
    std::optional<std::string> hint;
    std::optional<std::uint16_t> status;
    error::TuiErrorKind kind;
  };
  // A 401 gives Auth with a login hint. Other error statuses give Api with the status and the
  // service's name and message, and an empty 502 body gives just the status line. The kind of a
  // parse failure depends on the answer, as the cases show.
  const Case cases[] = {
      {LoadRuns{std::nullopt, "W"}, kListRuns, FakeResponse::text(200, "<html>hi</html>"),
       "Failed to parse list runs response", std::nullopt, std::nullopt, error::TuiErrorKind::Network},
      {LoadCapabilities{"W"}, kListCapabilities, FakeResponse::json(200, R"({"capabilities":3})"),
       "Failed to parse list capabilities response", std::nullopt, std::nullopt, error::TuiErrorKind::Other},
      {LoadWorkers{}, kListWorkers, FakeResponse::json(401, kErrorBody), "Failed to list workers: unauthorized",
       "run `brv login` to authenticate", std::nullopt, error::TuiErrorKind::Auth},
      {LoadSecrets{"W"}, kListSecrets, FakeResponse::json(503, kErrorBody),
       "Failed to list environment variables (503 Service Unavailable WorkersInternalError): boom", std::nullopt,
       503, error::TuiErrorKind::Api},
      {LoadSyncStatus{"W"}, kGetSyncStatus, FakeResponse::text(502, ""), "Failed to get sync status: 502 Bad Gateway",
       std::nullopt, 502, error::TuiErrorKind::Api},
      {LoadRunLogs{"W", "r"}, kGetRunLogs, FakeResponse::json(200, R"({"logs":1})"),
       "Failed to parse get run logs response", std::nullopt, std::nullopt, error::TuiErrorKind::Network},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    server_.route("POST", c.path, c.response);
    const auto done = run_one(c.task);
    const TuiErrorText* error = tui_task_error(done.result);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message, c.message);
    EXPECT_EQ(error->hint, c.hint);
    EXPECT_EQ(error->status, c.status);
    EXPECT_EQ(error->kind, c.kind);
    // With no HTTP status, the task status is 0.
    EXPECT_EQ(tui_task_status(done.result), c.status.value_or(0));
  }
}

TEST_F(TuiTaskSetTest, UnreachableServerIsANetworkError) {
  // The connection to port 1 on loopback is expected to be refused. That gives a Network error
  // with the bare message and no status.
  api::ApiClient nowhere = testing::api_client("http://127.0.0.1:1", "tok");
  TuiTaskSet set(nowhere, clock_);
  ASSERT_TRUE(set.start(LoadWorkers{}));
  const auto done = next(set);
  const TuiErrorText* error = tui_task_error(done.result);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->message, "Failed to list workers");
  EXPECT_EQ(error->status, std::nullopt);
  EXPECT_EQ(error->kind, error::TuiErrorKind::Network);
}

TEST_F(TuiTaskSetTest, UnbuildableRequestFinishesOnTheFirstPoll) {
  // The base URL cannot be parsed, so the request fails before any transfer and its completion is
  // ready on a poll with no wait.
  api::ApiClient bad = testing::api_client("not a url", "tok");
  TuiTaskSet set(bad, clock_);
  ASSERT_TRUE(set.start(PauseResume{CapabilityType::Sync, false, "W", "k"}));
  auto done = set.poll(0ms);
  ASSERT_TRUE(done);
  EXPECT_EQ(tui_task_error_text(done->result), "Unable to update sync capability");
  EXPECT_TRUE(set.empty());
}

// Keys: a capabilities load per worker, a runs load per worker and cursor, and a health load per
// worker regardless of row hint; triggers have none. That leaves 7 tasks: two capabilities, two
// runs pages, one health and two triggers.
TEST_F(TuiTaskSetTest, TasksInFlightAreHeldBackByKey) {
  serve_all();
  TuiTaskSet set(client_, clock_);
  EXPECT_TRUE(set.start(LoadCapabilities{"W1"}));
  EXPECT_FALSE(set.start(LoadCapabilities{"W1"}));
  EXPECT_TRUE(set.start(LoadCapabilities{"W2"}));
  EXPECT_TRUE(set.start(LoadRuns{std::nullopt, "W1"}));
  EXPECT_TRUE(set.start(LoadRuns{"c", "W1"}));  // another page is another key
  EXPECT_FALSE(set.start(LoadRuns{"c", "W1"}));
  EXPECT_TRUE(set.start(LoadSyncHealth{0, "W1"}));
  EXPECT_FALSE(set.start(LoadSyncHealth{5, "W1"}));  // the row hint does not count
  EXPECT_TRUE(set.start(Trigger{CapabilityType::Sync, "W1", "k"}));
  EXPECT_TRUE(set.start(Trigger{CapabilityType::Sync, "W1", "k"}));  // never held back
  EXPECT_EQ(set.size(), 7u);

  const TuiTaskKey caps = *tui_task_key(LoadCapabilities{"W1"});
  // The key stays in flight until its completion has been handed out by poll.
  EXPECT_TRUE(set.in_flight(caps));
  std::vector<TuiTaskCompletion> done;
  while (!set.empty()) done.push_back(next(set));
  EXPECT_EQ(done.size(), 7u);
  EXPECT_FALSE(set.in_flight(caps));

  const auto caps_requests = server_.requests_to(kListCapabilities);
  ASSERT_EQ(caps_requests.size(), 2u);
  // The two capabilities requests were for W1 and W2, so their bodies differ.
  EXPECT_NE(caps_requests[0].body, caps_requests[1].body);
  EXPECT_EQ(server_.requests_to(kListRuns).size(), 2u);
  EXPECT_EQ(server_.requests_to(kForceRun).size(), 2u);

  // Once handed out, the same load may start again.
  EXPECT_TRUE(set.start(LoadCapabilities{"W1"}));
}

// The fake handlers advance the injected clock by 250 ms and 100 ms. Elapsed should be their sum,
// 350 ms, while the 5 s spent before the first poll is excluded.
TEST_F(TuiTaskSetTest, ElapsedRunsFromTheFirstPollOnTheInjectedClock) {
  server_.route("POST", kForceRun, [&](const LoggedRequest&) {
    clock_.advance(250ms);
    return FakeResponse::json(200, R"({"success":true})");
  });
  server_.route("POST", kGetSyncStatus, [&](const LoggedRequest&) {
    clock_.advance(100ms);
    return FakeResponse::json(200, sync_status_body({}));
  });
  TuiTaskSet set(client_, clock_);
  ASSERT_TRUE(set.start(Trigger{CapabilityType::Sync, "W", "k"}));
  clock_.advance(5s);  // queued time is not counted
  const auto done = next(set);
  EXPECT_EQ(done.elapsed, 350ms);  // both requests count
}

// A clock that runs backwards.
class BackwardsClock final : public platform::Clock {
public:
  WallTime now() const override { return WallTime(); }
  SteadyTime steady_now() const override {
    // Each read is one second earlier than the one before, starting one hour after the epoch. An
    // end taken after a start is therefore earlier than it, which makes the difference negative.
    t_ -= std::chrono::seconds(1);
    return t_;
  }
  void sleep_for(Duration) override {}

private:
  // Mutable, because steady_now is const in the Clock interface yet moves the time on each call.
  mutable SteadyTime t_ = SteadyTime(std::chrono::hours(1));
};

TEST_F(TuiTaskSetTest, ElapsedIsNeverNegative) {
  serve_all();
  BackwardsClock clock;
  TuiTaskSet set(client_, clock);
  ASSERT_TRUE(set.start(LoadWorkers{}));
  // The negative difference is clamped to zero.
  EXPECT_EQ(next(set).elapsed, std::chrono::nanoseconds(0));
}

TEST_F(TuiTaskSetTest, DroppingTheSetStopsItsTransfers) {
  // The answer is delayed 20 s. Dropping the set must end the transfer well before that, which the
  // 10 s bound checks.
  server_.route("POST", kListWorkers, FakeResponse::json(200, R"({"workers":[]})").after(20s));
  const auto started = std::chrono::steady_clock::now();
  {
    TuiTaskSet set(client_, clock_);
    ASSERT_TRUE(set.start(LoadWorkers{}));
    // Each poll must return nothing, since the answer is delayed; the loop stops once the request
    // has reached the service.
    for (int i = 0; i < 500 && server_.request_count() == 0; ++i) EXPECT_FALSE(set.poll(10ms));
    ASSERT_EQ(server_.request_count(), 1u);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

TEST_F(TuiTaskSetTest, CompletionsComeInTheOrderTheyFinish) {
  // Workers is started first but answered after 300 ms, while secrets is answered at once, so
  // secrets completes first.
  server_.route("POST", kListWorkers, FakeResponse::json(200, R"({"workers":[]})").after(300ms));
  server_.route("POST", kListSecrets, FakeResponse::json(200, R"({"secrets":[]})"));
  TuiTaskSet set(client_, clock_);
  ASSERT_TRUE(set.start(LoadWorkers{}));
  ASSERT_TRUE(set.start(LoadSecrets{"W"}));
  EXPECT_TRUE(std::holds_alternative<SecretsLoaded>(next(set).result));
  EXPECT_TRUE(std::holds_alternative<WorkersLoaded>(next(set).result));
}

// The health sweep of 1,000 workers: every worker gets its answer, while
// the service never sees more than the sweep's limit of requests at once
// (its 32 threads would take far more); a task beside the sweep finishes too.
TEST_F(TuiTaskSetTest, SweepKeepsAtMostItsLimitInFlight) {
  std::atomic<int> in_flight{0};
  std::atomic<int> most{0};
  server_.route("POST", kGetSyncStatus, [&](const LoggedRequest&) {
    const int now = ++in_flight;
    // The peak is kept with a compare-exchange loop. On failure, seen is reloaded, and the loop
    // retries only while this count is still higher.
    for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
    }
    // Holding each answer for 2 ms lets requests overlap, so a concurrent sweep shows a peak of at
    // least 2.
    std::this_thread::sleep_for(2ms);
    --in_flight;
    return FakeResponse::json(200, sync_status_body({}));
  });
  server_.route("POST", kListSecrets, FakeResponse::json(200, R"({"secrets":[]})"));
  constexpr std::size_t kWorkers = 1000;
  TuiTaskSet set(client_, clock_);
  // The row hint and worker id differ for every task, so no key repeats and all 1000 are accepted.
  for (std::size_t i = 0; i < kWorkers; ++i) ASSERT_TRUE(set.start(LoadSyncHealth{i, "W" + std::to_string(i)}));
  ASSERT_TRUE(set.start(LoadSecrets{"W"}));
  std::size_t health = 0, secrets = 0;
  while (health + secrets < kWorkers + 1) {
    const TuiTaskCompletion done = next(set);
    // The cap is checked after every completion, not only at the end.
    EXPECT_LE(set.sweeps_in_flight(), kMaxSweepInFlight);
    if (std::holds_alternative<SecretsLoaded>(done.result)) {
      ++secrets;
    } else {
      ++health;
    }
  }
  EXPECT_EQ(secrets, 1u);
  EXPECT_TRUE(set.empty());
  EXPECT_EQ(server_.requests_to(kGetSyncStatus).size(), kWorkers);
  EXPECT_LE(static_cast<std::size_t>(most.load()), kMaxSweepInFlight);
  // A peak of at least 2 shows the sweep really runs requests in parallel, rather than meeting the
  // cap by running them one at a time.
  EXPECT_GE(most.load(), 2);
}

TEST_F(TuiTaskSetTest, VerboseClientTracesRequestAndResponse) {
  serve_all();
  testing::CapturedFile capture;
  api::ApiClient verbose = testing::api_client(server_.base_url(), "tok_secret", testing::tracer_to(capture.fd()));
  {
    // The set is dropped before the capture is read, so none of its transfers is still running.
    TuiTaskSet set(verbose, clock_);
    ASSERT_TRUE(set.start(LoadWorkers{}));
    next(set);
  }
  const std::string trace = capture.contents();
  // rfind from position 0 returns 0 only for a prefix match, so the trace must start with these
  // lines; the authorization value appears only as <redacted>.
  EXPECT_EQ(trace.rfind("> POST " + server_.url(kListWorkers) + "\n"
                        "> authorization: <redacted>\n"
                        "> content-type: application/json\n"
                        "< 200 OK\n",
                        0),
            0u)
      << trace;
  // The bearer token never appears anywhere in the trace.
  EXPECT_EQ(trace.find("tok_secret"), std::string::npos);
}

}  // namespace
}  // namespace brv::workers_ui::tasks
