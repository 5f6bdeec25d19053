// `brv workers tui` as a person sees it: in tmux at 120x40 against the fake
// service with three workers, read back with capture-pane.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/tmux_session.h"
#include "e2e/workers/deploy/workers_deploy_e2e.h"
#include "e2e/workers/workers_e2e.h"

namespace brv::testing::workers_tui_tmux_test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kListWorkers = "/api/v3/workersListWorkers";
constexpr const char* kForceRun = "/api/v3/workersSyncForceRun";
constexpr const char* kThirdWorkerId = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

using Tmux = TmuxSession;

class WorkersTuiTmuxTest : public WorkersE2eTest {
protected:
  WorkersTuiTmuxTest() {
    server_.route("POST", kListWorkers,
                  FakeResponse::json(200, "{\"workers\":[" + worker_json(kWorkerId, "alpha") + "," +
                                              worker_json(kOtherWorkerId, "beta") + "," +
                                              worker_json(kThirdWorkerId, "gamma") + "]}")
                      .after(1500ms));
    // Slow enough that the first tick's health sweep finds the reads that
    // the loaded list queued still in flight.
    server_.route("POST", kSyncStatusPath, FakeResponse::json(200, sync_status_json("orders", "col-1")).after(400ms));
    server_.route("POST", kListCapabilitiesPath,
                  FakeResponse::json(200, R"({"capabilities":[{"_tag":"sync","key":"orders"}]})"));
    server_.route("POST", "/api/v3/workersListRunsForWorker", FakeResponse::json(200, R"({"runs":[]})"));
    server_.route("POST", "/api/v3/workersListSecrets", FakeResponse::json(200, R"({"secrets":[]})"));
    server_.route("POST", kForceRun, FakeResponse::json(200, R"({"success":true})"));
  }

  // The shell line: a marker on the primary screen, brv, then its exit code
  // and the terminal's modes; the pane then stays for reading.
  std::string command() const {
    return "echo PRIMARY-SCREEN; '" + brv_binary() + "' workers tui; echo \"EXIT:$?\"; stty -a; sleep 60";
  }

  std::size_t requests_for(const std::string& path, const std::string& worker_id) const {
    std::size_t count = 0;
    for (const LoggedRequest& request : server_.requests_to(path)) {
      if (request.body.find(worker_id) != std::string::npos) ++count;
    }
    return count;
  }
};

TEST_F(WorkersTuiTmuxTest, BrowsesTheWorkersTriggersASyncAndQuits) {
  BrvRunOptions options = options_;
  Tmux tmux(sandbox_.environment(options), "cd '" + sandbox_.work().string() + "' && " + command());
  ASSERT_TRUE(tmux.started());

  ASSERT_TRUE(tmux.wait_for("Loading workers...")) << tmux.screen();
  ASSERT_TRUE(tmux.wait_for("gamma")) << tmux.screen();
  EXPECT_NE(tmux.screen().find("alpha"), std::string::npos);
  EXPECT_NE(tmux.screen().find("beta"), std::string::npos);
  // Every worker's health read is answered and shown.
  ASSERT_TRUE(tmux.wait_for_rows({{"alpha", "HEALTHY"}, {"beta", "HEALTHY"}, {"gamma", "HEALTHY"}})) << tmux.screen();
  EXPECT_EQ(server_.requests_to(kListWorkers).size(), 1u);
  // One health read per worker; the selected first worker's detail reads
  // its sync status once more.
  for (const char* id : {kOtherWorkerId, kThirdWorkerId}) EXPECT_EQ(requests_for(kSyncStatusPath, id), 1u) << id;
  EXPECT_GE(requests_for(kSyncStatusPath, kWorkerId), 1u);

  tmux.keys({"?"});
  ASSERT_TRUE(tmux.wait_for(" Help ")) << tmux.screen();
  tmux.keys({"Escape"});
  ASSERT_TRUE(tmux.wait_until_gone(" Help ")) << tmux.screen();

  // The second worker's detail loads once it is selected.
  tmux.keys({"j"});
  const auto loaded = std::chrono::steady_clock::now() + 5s;
  while (requests_for(kListCapabilitiesPath, kOtherWorkerId) == 0 && std::chrono::steady_clock::now() < loaded) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(requests_for(kListCapabilitiesPath, kOtherWorkerId), 1u);
  // Its own sync status read (after the health read) is slower; wait for
  // it to be sent, then for its answer to show in the detail.
  const auto status_sent = std::chrono::steady_clock::now() + 10s;
  while (requests_for(kSyncStatusPath, kOtherWorkerId) < 2 && std::chrono::steady_clock::now() < status_sent) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(tmux.wait_for_rows({{"\u256d beta "}, {"orders", "SYNC", "HEALTHY"}})) << tmux.screen();
  tmux.keys({"Enter"});
  tmux.keys({"t"});
  ASSERT_TRUE(tmux.wait_for("Trigger sync \"orders\"?")) << tmux.screen();
  tmux.keys({"y"});
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (server_.requests_to(kForceRun).empty() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(tmux.wait_for("Syncable capability triggered")) << tmux.screen();
  ASSERT_EQ(server_.requests_to(kForceRun).size(), 1u);
  EXPECT_NE(server_.requests_to(kForceRun)[0].body.find(kOtherWorkerId), std::string::npos);

  tmux.keys({"q"});
  ASSERT_TRUE(tmux.wait_for("EXIT:0")) << tmux.screen();
  ASSERT_TRUE(tmux.wait_for("icanon")) << tmux.screen();
  const std::string screen = tmux.screen();
  EXPECT_NE(screen.find("PRIMARY-SCREEN"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("-icanon"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("-echo "), std::string::npos) << screen;
}

// At 120x40 the run table of the detail pane is narrower than its columns
// ask; they shrink and keep a blank column between every two of them.
TEST_F(WorkersTuiTmuxTest, TheRunsTableKeepsItsColumnSpacingAt120By40) {
  const std::string long_run = std::string(R"({"workerId":")") + kWorkerId +
                               R"(","spaceId":"ws-1","runId":"run_0123456789abcdefghij","name":"nightly-orders-import",)"
                               R"("actorName":"A person with a rather long name","exitCode":0,)"
                               R"("startedAt":"2025-01-03T10:02:33Z","endedAt":"2025-01-03T10:09:41Z"})";
  server_.route("POST", "/api/v3/workersListRunsForWorker", FakeResponse::json(200, "{\"runs\":[" + long_run + "]}"));
  BrvRunOptions options = options_;
  Tmux tmux(sandbox_.environment(options), "cd '" + sandbox_.work().string() + "' && " + command());
  ASSERT_TRUE(tmux.started());
  ASSERT_TRUE(tmux.wait_for("gamma")) << tmux.screen();
  tmux.keys({"Right"});
  tmux.keys({"Right"});
  ASSERT_TRUE(tmux.wait_for("STARTED")) << tmux.screen();
  ASSERT_TRUE(tmux.wait_for("2025-01-03")) << tmux.screen();
  const std::string screen = tmux.screen();
  std::string header;
  std::string row;
  for (std::size_t start = 0, end; start < screen.size(); start = end + 1) {
    end = screen.find('\n', start);
    if (end == std::string::npos) end = screen.size();
    const std::string line = screen.substr(start, end - start);
    if (line.find("STARTED") != std::string::npos) header = line;
    if (line.find("2025-01-03") != std::string::npos) row = line;
  }
  ASSERT_FALSE(header.empty()) << screen;
  for (const char* name : {"NAME", "ACTOR", "EXIT", "STARTED", "ENDED"}) {
    const std::size_t at = header.find(name);
    ASSERT_NE(at, std::string::npos) << name << "\n" << screen;
    // Both rows are on the same columns: the cell before each column is blank.
    EXPECT_EQ(header.substr(at - 1, 1), " ") << name << "\n" << screen;
  }
  EXPECT_EQ(row.find("2025-01-03 10:02025"), std::string::npos) << screen;
  EXPECT_NE(row.find(" 2025-01-03 10"), std::string::npos) << screen;
  tmux.keys({"q"});
  ASSERT_TRUE(tmux.wait_for("EXIT:0")) << tmux.screen();
}

}  // namespace
}  // namespace brv::testing::workers_tui_tmux_test
