// `brv workers usage` against the fake service: one worker's details, the
// first ten workers of the workspace one request at a time, and failures.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "e2e/workers/workers_e2e.h"

namespace brv::testing::workers_usage_test {
namespace {

// This is the per-worker usage endpoint; the tests count its requests to see how many workers were
// asked about.
constexpr const char* kUsagePath = "/api/v3/workersGetUsage";
// The worker list that --all reads before it asks for usage.
constexpr const char* kUsageListPath = "/api/v3/workersListWorkers";

// The counts are fixed: 7 sandboxes, 120 ms of CPU, 4500 ms of wall time, 30 days and no egress.
// Credits are spliced in as raw JSON text, so "12.0" stays a number as written. Ingress is in
// bytes; for example, 1572864 = 1.5 × 1048576 is shown as 1.50 MB.
std::string usage_json(const std::string& id, const std::string& name, const std::string& credits,
                       std::uint64_t ingress = 0) {
  return R"({"worker":)" + worker_json(id, name) + R"(,"days":30,"usage":{"sandboxCount":7,"credits":)" + credits +
         R"(,"activeCpuDurationMs":120,"durationMs":4500,"networkIngressBytes":)" + std::to_string(ingress) +
         R"(,"networkEgressBytes":0},"dailyUsage":[]})";
}

// Zero-pads the index into the last 12-digit group, so each index gives a distinct 36-character
// ID. For example, 3 becomes 00000000-0000-4000-8000-000000000003.
std::string worker_id_of(int i) { return fmt::format("00000000-0000-4000-8000-{:012d}", i); }

class WorkersUsageE2eTest : public WorkersE2eTest {
protected:
  // The usage answer names the worker it was asked for.
  void serve_usage_by_request(int failing_index = -1) {
    // The handler scans indexes 0 to 19 for the ID named in the body. The default failing_index of
    // -1 matches none, so every known worker gets a 1.5-credit answer; an ID outside that range
    // gets 404.
    server_.route("POST", kUsagePath, [failing_index](const LoggedRequest& request) {
      for (int i = 0; i < 20; ++i) {
        if (request.body.find(worker_id_of(i)) == std::string::npos) continue;
        if (i == failing_index) return FakeResponse::json(500, R"({"message":"boom"})");
        return FakeResponse::json(200, usage_json(worker_id_of(i), "w" + std::to_string(i), "1.5"));
      }
      return FakeResponse::json(404, R"({"message":"unknown"})");
    });
  }

  // Workers are named w0, w1, and so on, in index order. A count of 0 gives an empty "workers"
  // array.
  void serve_workers(int count) {
    std::string items;
    for (int i = 0; i < count; ++i) {
      if (i > 0) items += ",";
      items += worker_json(worker_id_of(i), "w" + std::to_string(i));
    }
    server_.route("POST", kUsageListPath, FakeResponse::json(200, R"({"workers":[)" + items + "]}"));
  }
};

// On a terminal the details are label/value pairs aligned in one column. Credits get two decimals
// (12.5 becomes 12.50), and 1572864 ingress bytes show as 1.50 MB.
TEST_F(WorkersUsageE2eTest, DetailsOfOneWorker) {
  server_.route("POST", kUsagePath, FakeResponse::json(200, usage_json(kWorkerId, "alpha", "12.5", 1572864)));
  auto pty = sandbox_.start_pty({"workers", "usage", kWorkerId}, options_);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_EQ(pty->output(), std::string("ID                           ") + kWorkerId + "\r\n" +
                               "Name                         alpha\r\n"
                               "Space ID                     ws-1\r\n"
                               "Window                       Last 30 days\r\n"
                               "Estimated preview credits    12.50\r\n"
                               "Executions                   7\r\n"
                               "Active CPU duration          120 ms\r\n"
                               "Wall duration                4500 ms\r\n"
                               "Network transfer             1.50 MB in / 0.00 MB out\r\n");
  auto sent = server_.requests_to(kUsagePath);
  ASSERT_EQ(sent.size(), 1u);
  // The request body holds nothing but the worker ID.
  EXPECT_EQ(sent[0].body, std::string(R"({"workerId":")") + kWorkerId + "\"}");
}

TEST_F(WorkersUsageE2eTest, PlainAndJsonOfOneWorker) {
  server_.route("POST", kUsagePath, FakeResponse::json(200, usage_json(kWorkerId, "alpha", "12.0")));
  auto plain = run({"workers", "usage", kWorkerId});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  // Plain output is one tab-separated line: ID, name, space, credits, executions, days. Credits of
  // 12.0 print as 12.
  EXPECT_EQ(plain.out, std::string(kWorkerId) + "\talpha\tws-1\t12\t7\t30\n");
  auto json = run({"workers", "usage", kWorkerId, "--json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out.rfind("{\n  \"worker\": {", 0), 0u) << json.out;
  // JSON output keeps the credits as 12.0 rather than 12.
  EXPECT_NE(json.out.find("\"credits\": 12.0,"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"dailyUsage\": []\n}\n"), std::string::npos) << json.out;
}

// The list holds eleven workers, yet only ten usage requests are made, and a notice on standard
// error says so.
TEST_F(WorkersUsageE2eTest, AllAsksTheFirstTenInOrder) {
  serve_workers(11);
  serve_usage_by_request();
  auto out = run({"workers", "usage", "--all", "--json"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.err, "Showing usage for the first 10 workers returned by the API.\n");
  auto sent = server_.requests_to(kUsagePath);
  ASSERT_EQ(sent.size(), 10u);
  // Request i names worker i, so the workers are asked about one by one in list order.
  for (int i = 0; i < 10; ++i) EXPECT_NE(sent[i].body.find(worker_id_of(i)), std::string::npos) << i;
  EXPECT_EQ(out.out.rfind("[\n  {\n    \"worker\": {", 0), 0u);
}

TEST_F(WorkersUsageE2eTest, AllTable) {
  serve_workers(2);
  serve_usage_by_request();
  auto pty = sandbox_.start_pty({"workers", "usage", "--all"}, options_);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  // A worker ID is 36 characters long, so the ID header is followed by 34 spaces to fill the
  // column before the two-space gap.
  const std::string pad(36 - 2, ' ');
  EXPECT_EQ(pty->output(), "ID" + pad + "  NAME  EST. CREDITS  EXECUTIONS  WINDOW\r\n" + worker_id_of(0) +
                               "  w0            1.50           7  30d\r\n" + worker_id_of(1) +
                               "  w1            1.50           7  30d\r\n");
  EXPECT_EQ(server_.requests_to(kUsagePath).size(), 2u);
}

// With worker 2 failing, the third request is the last one sent. The error goes to standard error
// with exit 5, and no partial table reaches standard output.
TEST_F(WorkersUsageE2eTest, AllStopsAtTheFirstFailure) {
  serve_workers(5);
  serve_usage_by_request(2);
  auto out = run({"workers", "usage", "--all"});
  EXPECT_EQ(out.exit_code, 5);
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(out.err.rfind("error: Failed to get worker usage", 0), 0u) << out.err;
  EXPECT_EQ(server_.requests_to(kUsagePath).size(), 3u);
}

// Each output form has its own empty result, and no usage request is made when the list is empty.
TEST_F(WorkersUsageE2eTest, AllInAnEmptyWorkspace) {
  serve_workers(0);
  EXPECT_EQ(run({"workers", "usage", "--all", "--json"}).out, "[]\n");
  EXPECT_EQ(run({"workers", "usage", "--all", "--plain"}).out, "");
  auto pty = sandbox_.start_pty({"workers", "usage", "--all"}, options_);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0);
  EXPECT_EQ(pty->output(), "No workers found in this workspace.\r\n");
  EXPECT_EQ(server_.requests_to(kUsagePath).size(), 0u);
}

// Without a workspace the command fails with exit 4 and the workspace error, even though no worker
// ID was given either.
TEST_F(WorkersUsageE2eTest, CredentialsComeBeforeTheWorkerId) {
  auto out = run({"workers", "usage"}, without("BRIVEL_WORKSPACE_ID"));
  EXPECT_EQ(out.exit_code, 4);
  EXPECT_EQ(out.err.rfind("error: No workspace selected.", 0), 0u) << out.err;
}

}  // namespace
}  // namespace brv::testing::workers_usage_test
