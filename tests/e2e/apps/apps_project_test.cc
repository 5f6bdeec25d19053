// The apps commands that act on the app project file and the app's worker,
// as a real program against the fake service: `link`, `setup`, `env` and
// workflow pause and resume.
#include <gtest/gtest.h>

#include "e2e/workers/workers_e2e.h"
#include "support/temp_dir.h"

namespace brv::testing {
namespace {

constexpr const char* kAppId = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";
constexpr const char* kWorkspace = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";

class AppsProjectE2eTest : public WorkersE2eTest {
protected:
  AppsProjectE2eTest() {
    options_.env.push_back({"BRIVEL_CLI_EXPERIMENTS", "apps"});
    options_.env.push_back({"BRIVEL_KEYRING", "0"});
  }
  std::filesystem::path app_file() const { return sandbox_.work() / "app.json"; }
};

TEST_F(AppsProjectE2eTest, LinkWritesTheAppFileOnceAndWhole) {
  const std::vector<std::string> link = {"apps", "link", kAppId, "--workspace-id", kWorkspace};
  // --workspace-id alone picks the workspace once BRIVEL_WORKSPACE_ID is removed.
  auto first = run(link, without("BRIVEL_WORKSPACE_ID"));
  ASSERT_EQ(first.exit_code, 0) << first.err;
  // The message must end standard error: 23 is the length of "Linked app in app.json" plus its
  // newline.
  EXPECT_EQ(first.err.find("Linked app in app.json"), first.err.size() - 23) << first.err;
  const std::string expected = std::string("{\n  \"version\": \"1\",\n  \"environment\": \"prod\",\n") +
                               "  \"workspaceId\": \"" + kWorkspace + "\",\n  \"appId\": \"" + kAppId + "\"\n}";
  EXPECT_EQ(read_file(app_file()), expected);

  // A second link is refused instead of overwriting. The file keeps its content and no .tmp file
  // is left beside it.
  auto again = run(link, without("BRIVEL_WORKSPACE_ID"));
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_NE(again.err.find("Failed to create app.json (it may already exist)"), std::string::npos) << again.err;
  EXPECT_EQ(read_file(app_file()), expected);
  for (const auto& entry : std::filesystem::directory_iterator(sandbox_.work())) {
    EXPECT_EQ(entry.path().filename().string().rfind(".tmp", 0), std::string::npos) << entry.path();
  }

  std::vector<std::string> other = link;
  // --apps-config-file goes right after apps and names a different file, which can be linked even
  // though app.json exists.
  other.insert(other.begin() + 1, {"--apps-config-file", "other.json"});
  auto named = run(other, without("BRIVEL_WORKSPACE_ID"));
  ASSERT_EQ(named.exit_code, 0) << named.err;
  EXPECT_NE(named.err.find("Linked app in other.json"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(sandbox_.work() / "other.json"));
}

TEST_F(AppsProjectE2eTest, LinkWorkspaceChoiceFailures) {
  // With no workspace id and no signed-in workspace, the run exits 4.
  auto none = run({"apps", "link", kAppId}, without("BRIVEL_WORKSPACE_ID"));
  EXPECT_EQ(none.exit_code, 4);
  EXPECT_NE(none.err.find("No signed-in workspaces found."), std::string::npos) << none.err;

  BrvRunOptions url = options_;
  // A URL is not taken as a workspace id. The run exits 1 and writes no file.
  url.env.push_back({"BRIVEL_WORKSPACE_ID", "https://x"});
  auto bad = run({"apps", "link", kAppId}, url);
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_NE(bad.err.find("Set a valid BRIVEL_WORKSPACE_ID or pass --workspace-id."), std::string::npos) << bad.err;
  EXPECT_FALSE(std::filesystem::exists(app_file()));
}

TEST_F(AppsProjectE2eTest, LinkWithSeveralSignedInWorkspaces) {
  // Two signed-in prod workspaces with their tokens, and the API token variable removed for these
  // runs.
  write_file(sandbox_.brivel_home() / "workspaces.json",
             R"({"version": "1", "environments": {"prod": {"ws-a": {"id": "ws-a", "name": "Alpha"},)"
             R"( "ws-b": {"id": "ws-b", "name": "Beta"}}}})");
  write_file(sandbox_.brivel_home() / "auth.json", R"({"ws-a": "tok-a", "ws-b": "tok-b"})");
  BrvRunOptions options = without("BRIVEL_WORKSPACE_ID");
  options.env.push_back({"BRIVEL_API_TOKEN", std::nullopt});

  // Without a terminal, two candidates cannot be chosen between, so link refuses.
  auto redirected = run({"apps", "link", kAppId}, options);
  EXPECT_EQ(redirected.exit_code, 1);
  EXPECT_NE(redirected.err.find("More than one signed-in workspace found."), std::string::npos) << redirected.err;
  EXPECT_FALSE(std::filesystem::exists(app_file()));

  auto pty = sandbox_.start_pty({"apps", "link", kAppId}, options);
  ASSERT_TRUE(pty);
  ASSERT_TRUE(pty->wait_for("Beta")) << pty->output();
  EXPECT_NE(pty->output().find("Select a workspace"), std::string::npos);
  // Down arrow and Enter pick the second entry, Beta, so ws-b is written. Link itself sends no
  // request.
  pty->send("\x1b[B\r");
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_NE(read_file(app_file()).find("\"workspaceId\": \"ws-b\""), std::string::npos) << read_file(app_file());
  EXPECT_EQ(server_.requests().size(), 0u);
}

TEST_F(AppsProjectE2eTest, SetupInstallsForTheWorker) {
  constexpr const char* kInstall = "/api/v3/appsInstallAppResources";
  server_.route("POST", kInstall, FakeResponse::json(200, "{}"));
  // --worker-id is used without any app.json, and plain output is the worker id.
  auto plain = run({"apps", "setup", "--worker-id", kWorkerId, "--plain"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_EQ(plain.out, std::string(kWorkerId) + "\n");
  EXPECT_EQ(server_.requests_to(kInstall).at(0).body, std::string(R"({"workerId":")") + kWorkerId + "\"}");

  // An app.json with an appId but no workerId makes setup refuse and print the app's install path
  // instead.
  write_file(app_file(), std::string(R"({"version":"1","environment":"prod","appId":")") + kAppId + "\"}");
  auto app_only = run({"apps", "setup"});
  EXPECT_EQ(app_only.exit_code, 1);
  EXPECT_NE(app_only.err.find("This command doesn't support apps deployed by this version of brv yet."),
            std::string::npos) << app_only.err;
  EXPECT_NE(app_only.err.find("/apps/" + std::string(kAppId) + "/install"), std::string::npos);

  BrvRunOptions override_ = options_;
  override_.env.push_back({"BRIVEL_WORKERS_CONFIG_FILE", "w.json"});
  // With BRIVEL_WORKERS_CONFIG_FILE set, the same command exits 2.
  EXPECT_EQ(run({"apps", "setup"}, override_).exit_code, 2);
}

TEST_F(AppsProjectE2eTest, EnvUsesTheAppWorkerAndChecksTheEnvironment) {
  constexpr const char* kList = "/api/v3/workersListSecrets";
  server_.route("POST", kList, FakeResponse::json(200, R"({"secrets":[]})"));
  // app.json and the workers project file name different workers, and the list request must carry
  // the one from app.json.
  write_file(app_file(), project_json("dev", kWorkerId));
  write_project(project_json("dev", kOtherWorkerId));
  auto listed = run({"apps", "env", "list"}, without("BRIVEL_ENV"));
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_NE(server_.requests_to(kList).at(0).body.find(kWorkerId), std::string::npos);

  // Selecting prod against the dev app.json is refused.
  auto mismatch = run({"apps", "--env", "prod", "env", "list"});
  EXPECT_EQ(mismatch.exit_code, 1);
  EXPECT_NE(mismatch.err.find("app.json was created for the \"dev\" environment, but you are using \"prod\"."),
            std::string::npos) << mismatch.err;
}

TEST_F(AppsProjectE2eTest, PauseAndResumeAWorkflow) {
  constexpr const char* kDisabled = "/api/v3/workersUpdateCapabilityDisabled";
  server_.route("POST", kDisabled,
                FakeResponse::json(200, R"({"capability":{"_tag":"workflow","key":"k","disabled":true}})"));
  write_file(app_file(), project_json("prod", kWorkerId));
  // The JSON result reports the key with paused true, and the body sends capabilityType workflow
  // with disabled true.
  auto paused = run({"apps", "workflows", "pause", "k", "--json"});
  ASSERT_EQ(paused.exit_code, 0) << paused.err;
  EXPECT_EQ(paused.out, "{\n  \"key\": \"k\",\n  \"paused\": true\n}\n");
  EXPECT_EQ(server_.requests_to(kDisabled).at(0).body,
            std::string(R"({"workerId":")") + kWorkerId +
                R"(","capabilityKey":"k","capabilityType":"workflow","disabled":true})");

  // Resume prints only the key, writes nothing to standard error, and sends disabled false as the
  // second request.
  auto resumed = run({"apps", "workflows", "resume", "k"});
  ASSERT_EQ(resumed.exit_code, 0) << resumed.err;
  EXPECT_EQ(resumed.out, "k\n");
  EXPECT_EQ(resumed.err, "");
  EXPECT_NE(server_.requests_to(kDisabled).at(1).body.find(R"("disabled":false)"), std::string::npos);
}

}  // namespace
}  // namespace brv::testing
