// `brv workers deploy` against the fake service: the requests of a create
// and of an update in their order, the upload form, the project file, the
// refusal of --name for an existing worker and the database-release
// question.
#include <gtest/gtest.h>

#include "e2e/workers/deploy/workers_deploy_e2e.h"

namespace brv::testing::workers_deploy_flow_test {
namespace {

using Paths = std::vector<std::string>;

// The exact project file a create writes: two-space indent, keys in this order, and workerId taken
// from the create answer.
std::string written_project() {
  return "{\n  \"version\": \"1\",\n  \"environment\": \"prod\",\n  \"workspaceId\": \"ws-1\",\n  \"workerId\": \"" +
         std::string(kWorkerId) + "\"\n}";
}

// Drops trailing newlines only; on an empty or all-newline text find_last_not_of gives npos, npos
// + 1 wraps to 0, and the result is empty.
std::string trimmed(std::string text) { return text.substr(0, text.find_last_not_of('\n') + 1); }

class WorkersDeployFlowTest : public WorkersDeployE2eTest {};

TEST_F(WorkersDeployFlowTest, ANewWorkerIsCreatedUploadedBuiltAndItsCapabilitiesFetched) {
  // The starting file carries baseURL and appId so the test can show that the rewrite drops them.
  write_project(R"({"version":"1","environment":"prod","baseURL":"https://old.test","appId":"a1"})");
  auto out = run({"workers", "deploy", "--name", "n", "--plain"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  // A create makes no capability listing or sync status request before creating, because no worker
  // is known yet.
  EXPECT_EQ(paths(), (Paths{kCreatePath, kUploadPath, kBuildPath, kFetchPath}));
  const auto requests = server_.requests();

  EXPECT_EQ(requests[0].body, R"({"name":"n","uploadType":"source"})");
  EXPECT_EQ(requests[0].header("authorization"), "Bearer tok-1");

  const LoggedRequest& upload = requests[1];
  // The form goes straight to the upload URL without the bearer token that the API calls carry.
  EXPECT_EQ(upload.header("authorization"), std::nullopt);
  ASSERT_EQ(upload.parts.size(), 3u);
  EXPECT_EQ(upload.parts[0].name, "key");
  EXPECT_EQ(upload.parts[0].content, "uploads/k1");
  EXPECT_EQ(upload.parts[1].name, "policy");
  EXPECT_EQ(upload.parts[1].content, "p-1");
  EXPECT_EQ(upload.parts[2].name, "file");
  EXPECT_EQ(upload.parts[2].file_name, "archive.tar.gz");
  EXPECT_EQ(upload.parts[2].content_type, "application/gzip");
  // 1f 8b is the gzip magic number, so the file part is a compressed archive.
  EXPECT_EQ(upload.parts[2].content.substr(0, 2), "\x1f\x8b");

  EXPECT_EQ(requests[2].body, std::string(R"({"workerId":")") + kWorkerId + R"(","stream":true})");
  // The build's runId is sent on as deployRunId, and a server build sends markDeploymentComplete
  // false.
  EXPECT_EQ(requests[3].body,
            std::string(R"({"workerId":")") + kWorkerId + R"(","deployRunId":"run-1","markDeploymentComplete":false})");

  // The file is rewritten whole: baseURL and appId are gone.
  EXPECT_EQ(trimmed(read_file(project_file())), written_project());
  // Standard output holds only the worker id; progress, styles and the build log go to standard
  // error.
  EXPECT_EQ(out.out, std::string(kWorkerId) + "\n");
  // The workspace line keeps its styles on a pipe; the log is shown.
  EXPECT_NE(out.err.find("\x1b[2mDeploying to workspace:\x1b[0m \x1b[32mws-1\x1b[0m\n"), std::string::npos) << out.err;
  EXPECT_NE(out.err.find("[build:out] compiled\n"), std::string::npos) << out.err;
}

TEST_F(WorkersDeployFlowTest, AResultWithoutRunIdFetchesWithoutDeployRunId) {
  // A build stream with a single result line and no runId.
  server_.route("POST", kBuildPath, FakeResponse::lines({build_result(true)}));
  auto out = run({"workers", "deploy", "--name", "n", "--json"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  auto fetched = server_.requests_to(kFetchPath);
  ASSERT_EQ(fetched.size(), 1u);
  // Without a runId, deployRunId is left out rather than sent empty.
  EXPECT_EQ(fetched[0].body, std::string(R"({"workerId":")") + kWorkerId + R"(","markDeploymentComplete":false})");
}

TEST_F(WorkersDeployFlowTest, NameForAnExistingWorkerIsRefusedBeforePackingOrRequests) {
  // A project file that already names a worker makes this run an update.
  write_project(project_json("prod", kWorkerId));
  // Without package.json packing would fail with another error.
  std::filesystem::remove(sandbox_.work() / "package.json");
  auto out = run({"workers", "deploy", "--name", "n"});
  // This refusal exits with 5, while the missing-name case below exits with 1; the comparison
  // starts at "error:" to skip any earlier output.
  EXPECT_EQ(out.exit_code, 5);
  EXPECT_EQ(out.err.substr(out.err.find("error:")),
            "error: Cannot use --name when updating an existing worker.\n"
            "  hint: Remove --name to update, or pass --workers-config-file <path> to create a new worker with a "
            "different config file.\n");
  // Not even the capability listing that an update begins with is sent.
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(WorkersDeployFlowTest, WithoutNameOrTerminalANewWorkerNeedsAName) {
  // There is no --name, no project file and no terminal to ask for a name.
  auto out = run({"workers", "deploy"});
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_NE(out.err.find("error: A worker name is required to create a new worker."), std::string::npos) << out.err;
  EXPECT_EQ(server_.request_count(), 0u);
}

class WorkersDeployUpdateTest : public WorkersDeployE2eTest {
protected:
  // Each update test starts from a project that names kWorkerId, has one sync capability "issues"
  // and has a sync task bound to collection c-1, so the deploy finds a linked database.
  WorkersDeployUpdateTest() {
    write_project(project_json("prod", kWorkerId));
    server_.route("POST", kListCapabilitiesPath,
                  FakeResponse::json(200, R"({"capabilities":[{"_tag":"sync","key":"issues"}]})"));
    server_.route("POST", kSyncStatusPath, FakeResponse::json(200, sync_status_json("issues", "c-1")));
    fetch_answers(R"({"capabilities":[{"_tag":"sync","key":"issues"}]})");
  }
};

TEST_F(WorkersDeployUpdateTest, LinkedDatabasesNeedConfirmationWithoutATerminal) {
  auto out = run({"workers", "deploy"});
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_NE(out.err.find("error: Deploying this worker with linked databases requires confirmation.\n"
                         "  hint: Use --yes to deploy without confirmation in a non-interactive environment.\n"),
            std::string::npos)
      << out.err;
  // Only the two reads that find the link are made before the refusal; nothing is updated or
  // uploaded.
  EXPECT_EQ(paths(), (Paths{kListCapabilitiesPath, kSyncStatusPath}));
}

TEST_F(WorkersDeployUpdateTest, YesUpdatesAndReadsTheLinksAgain) {
  auto out = run({"workers", "deploy", "--yes", "--plain"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  // With --yes the same two reads come first, then the update flow, and after the fetch the sync
  // status is read once more.
  EXPECT_EQ(paths(), (Paths{kListCapabilitiesPath, kSyncStatusPath, kUpdatePath, kUploadPath, kBuildPath,
                            kFetchPath, kSyncStatusPath}));
  EXPECT_EQ(server_.requests_to(kUpdatePath)[0].body,
            std::string(R"({"workerId":")") + kWorkerId + R"(","uploadType":"source"})");
  // In --plain output, each capability follows the worker id on its own tab-separated line.
  EXPECT_EQ(out.out, std::string(kWorkerId) + "\nsync\tissues\n");
  // An update leaves the project file alone.
  EXPECT_EQ(read_file(project_file()), project_json("prod", kWorkerId));
}

TEST_F(WorkersDeployUpdateTest, DecliningOnATerminalEndsQuietlyBeforeTheUpdate) {
  // NO_COLOR keeps escape codes out of the prompt, so wait_for and find can match plain text.
  BrvRunOptions options = options_;
  options.env.push_back({"NO_COLOR", "1"});
  auto pty = sandbox_.start_pty({"workers", "deploy"}, options);
  ASSERT_TRUE(pty);
  ASSERT_TRUE(pty->wait_for("Continue deploying worker")) << pty->output();
  // Enter takes the prompt's default, which here declines: the run exits 0 without updating.
  pty->send("\r");
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  const std::string& shown = pty->output();
  EXPECT_NE(shown.find("warning: This deploy may release linked databases."), std::string::npos) << shown;
  // The pty turns newlines into \r\n, and each linked collection is shown as a link under the
  // server's base URL.
  EXPECT_NE(shown.find("  Linked databases:\r\n    " + server_.base_url() + "/ds/c-1\r\n"), std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("Worker updated"), std::string::npos) << shown;
  EXPECT_EQ(paths(), (Paths{kListCapabilitiesPath, kSyncStatusPath}));
}

TEST_F(WorkersDeployUpdateTest, AnUpdateWithoutLinkedDatabasesAsksNothing) {
  // An empty task list means no linked database, so no question is asked, even without a terminal
  // or --yes.
  server_.route("POST", kSyncStatusPath, FakeResponse::json(200, R"({"syncTasks":[]})"));
  auto out = run({"workers", "deploy", "--plain"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(server_.requests_to(kUpdatePath).size(), 1u);
}

TEST_F(WorkersDeployFlowTest, AFailedUploadEndsBeforeTheBuild) {
  // The upload target refuses with 403 and a text body, which the error message quotes after the
  // status.
  server_.route("POST", kUploadPath, FakeResponse::text(403, "AccessDenied"));
  auto out = run({"workers", "deploy", "--name", "n"});
  EXPECT_EQ(out.exit_code, 5);
  EXPECT_NE(out.err.find("error: Failed to upload source archive: 403 Forbidden AccessDenied"), std::string::npos)
      << out.err;
  // After the failed upload, neither the build nor the fetch is requested.
  EXPECT_EQ(paths(), (Paths{kCreatePath, kUploadPath}));
  // The worker exists now: the next deploy updates it.
  EXPECT_NE(read_file(project_file()).find(kWorkerId), std::string::npos);
}

}  // namespace
}  // namespace brv::testing::workers_deploy_flow_test
