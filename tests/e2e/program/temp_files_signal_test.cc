// No temporary file outlives its process: `ravo rows import` (the CSV
// snapshot), `workers deploy` (the source archive) and `files create` (the
// staged standard input) are interrupted with
// SIGINT, SIGTERM and SIGHUP while their data sits on disk, and the
// temporary directory is empty afterwards.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "e2e/workers/deploy/workers_deploy_e2e.h"
#include "platform/spawn.h"
#include "platform/unique_fd.h"
#include "support/child_wait.h"

namespace brv::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr const char* kImportRavoPath = "/api/v3/ravoCli";
constexpr const char* kImportSchema =
    R"({"table":{"id":"t1","name":"items","title":"Items","physicalName":"p","status":"active"},)"
    R"("columns":[{"id":"c1","name":"id","title":"ID","physicalName":"p1","type":"number","mutability":"read_write",)"
    R"("status":"active","selectOptions":[]}],"uniqueConstraints":[{"id":"u1","columnIds":["c1"],"status":"active"}]})";

// Holds the answers of one route until released, so the program waits for
// them with its temporary data in place.
class AnswerGate {
public:
  ~AnswerGate() { release(); }
  FakeResponse wait_then(FakeResponse answer) {
    std::unique_lock<std::mutex> lock(mutex_);
    released_.wait_for(lock, std::chrono::seconds(30), [this] { return open_; });
    return answer;
  }
  void release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    released_.notify_all();
  }

private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool open_ = false;
};

class TempFilesSignalTest : public WorkersDeployE2eTest, public ::testing::WithParamInterface<int> {
protected:
  fs::path temp_dir() const { return sandbox_.root() / "tmp"; }

  // Starts brv with a temporary directory of its own, waits until `path` has
  // been asked `count` times (the gate holds the last answer), sends the signal
  // and waits for the end. The exit status is the one of the signal.
  void interrupt_at(const std::vector<std::string>& args, BrvRunOptions options, const std::string& path,
                    std::size_t count = 1, const std::string& input = {}) {
    fs::create_directories(temp_dir());
    options.env.push_back({"TMPDIR", temp_dir().string()});
    platform::SpawnOptions spawn;
    spawn.argv = {brv_binary()};
    spawn.argv.insert(spawn.argv.end(), args.begin(), args.end());
    spawn.cwd = sandbox_.work();
    std::vector<std::string> env;
    for (const auto& [name, value] : sandbox_.environment(options)) env.push_back(name + "=" + value);
    spawn.env = env;
    spawn.stdin_mode = input.empty() ? platform::Stdio::Null : platform::Stdio::Pipe;
    spawn.stdout_mode = platform::Stdio::Null;
    spawn.stderr_mode = platform::Stdio::Null;
    platform::Spawned started = platform::spawn(spawn);
    ASSERT_TRUE(started.ok());
    platform::Child& child = *started.child;
    if (!input.empty()) {
      ASSERT_TRUE(platform::write_all(child.stdin_fd(), input).ok());
      child.close_stdin();
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (server_.requests_to(path).size() < count && std::chrono::steady_clock::now() < deadline) {
      server_.wait_for_requests(server_.request_count() + 1, milliseconds(200));
    }
    ASSERT_GE(server_.requests_to(path).size(), count) << "the program never reached " << path;
    child.kill(GetParam());
    auto status = wait_with_deadline(child);
    gate_.release();
    ASSERT_TRUE(status) << "the program did not end after signal " << GetParam() << " at " << path;
    EXPECT_EQ(status->signal, GetParam());
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(temp_dir())) left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
  }

  AnswerGate gate_;
};

TEST_P(TempFilesSignalTest, AnInterruptedImportLeavesNoSnapshot) {
  server_.route("POST", kImportRavoPath, [this](const LoggedRequest& request) {
    if (request.body.find(R"("type":"getTableSchema")") != std::string::npos) return FakeResponse::json(200, kImportSchema);
    return gate_.wait_then(FakeResponse::json(200, R"({"accepted":1,"upserted":1,"deleted":0})"));
  });
  std::string csv = "id\n";
  for (int i = 0; i < 3000; ++i) csv += std::to_string(i) + "\n";
  write_file(sandbox_.work() / "items.csv", csv);
  BrvRunOptions options = options_;
  options.env.push_back({"BRIVEL_CLI_EXPERIMENTS", "ravo"});
  interrupt_at({"ravo", "rows", "import", "t1", "items.csv"}, options, kImportRavoPath, 2);
  // The schema read and the first batch: the snapshot was in use.
  EXPECT_EQ(server_.requests_to(kImportRavoPath).size(), 2u);
}

TEST_P(TempFilesSignalTest, AnInterruptedUploadLeavesNoArchive) {
  server_.route("POST", kUploadPath,
                [this](const LoggedRequest&) { return gate_.wait_then(FakeResponse::empty(204)); });
  interrupt_at({"workers", "deploy", "--name", "n", "--plain"}, options_, kUploadPath);
  EXPECT_TRUE(server_.requests_to(kBuildPath).empty());
}

TEST_P(TempFilesSignalTest, AnInterruptedFileUploadLeavesNoStagedInput) {
  server_.route("POST", "/v1/file_uploads", FakeResponse::json(200, R"({"id":"fu_1"})"));
  server_.route("POST", "/v1/file_uploads/fu_1/send",
                [this](const LoggedRequest&) { return gate_.wait_then(FakeResponse::json(200, "{}")); });
  BrvRunOptions options = options_;
  options.env.push_back({"BRIVEL_API_BASE_URL", server_.base_url()});
  options.env.push_back({"BRIVEL_API_VERSION", "2026-03-11"});
  interrupt_at({"files", "create"}, options, "/v1/file_uploads/fu_1/send", 1, std::string(300'000, 'x'));
  EXPECT_TRUE(server_.requests_to("/v1/file_uploads/fu_1/complete").empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, TempFilesSignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGINT ? "Sigint" : info.param == SIGTERM ? "Sigterm" : "Sighup");
                         });

}  // namespace
}  // namespace brv::testing
