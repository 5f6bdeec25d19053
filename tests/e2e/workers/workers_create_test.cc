// `brv workers create` against the fake service: the request, the project
// file it writes, the refusals before any request, and the name prompt on a
// pseudo-terminal.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/workers/workers_e2e.h"
#include "support/fake_programs.h"

namespace brv::testing {
namespace {
namespace fs = std::filesystem;

// Endpoint for creating a worker; the fixture's route echoes back the name it receives.
constexpr const char* kPath = "/api/v3/workersCreateWorker";

// Builds the service's answer for a new worker called name with the fixed kWorkerId. url and
// fields belong to the answer, but JSON output must not include url.
std::string created(const std::string& name) {
  return R"({"worker":)" + worker_json(kWorkerId, name) + R"(,"url":"https://upload.test/","fields":{}})";
}

// Exact project file expected after a create: version, environment, workspace and worker in that
// order, with two-space indentation. Callers strip trailing newlines before comparing.
std::string written_project(const std::string& environment) {
  return "{\n  \"version\": \"1\",\n  \"environment\": \"" + environment +
         "\",\n  \"workspaceId\": \"ws-1\",\n  \"workerId\": \"" + kWorkerId + "\"\n}";
}

class WorkersCreateE2eTest : public WorkersE2eTest {
protected:
  // Registered in the constructor so every test starts with the echoing route; individual tests
  // replace it to make the request fail.
  WorkersCreateE2eTest() {
    server_.route("POST", kPath, [](const LoggedRequest& request) {
      // Answers with the name it was sent, as the service does.
      const std::string body = request.body;
      // Adding 8 skips the 8 characters of "name":" to reach the value, which ends at the next
      // quote. For a body starting {"name":"n", start lands on n and the substring is "n".
      const std::size_t start = body.find(R"("name":")") + 8;
      return FakeResponse::json(200, created(body.substr(start, body.find('"', start) - start)));
    });
  }
};

// An existing file holding baseURL and workspaceId ws-old is replaced whole rather than merged, so
// baseURL disappears.
TEST_F(WorkersCreateE2eTest, CreatesAndReplacesTheProjectFileWhole) {
  write_project(R"({"version":"1","environment":"prod","baseURL":"https://old.test","workspaceId":"ws-old"})");
  auto out = run({"workers", "create", "--name", "n", "--plain"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  // Plain output is one tab-separated line built from worker_json's fixed values, with "-" in the
  // last field.
  EXPECT_EQ(out.out, std::string(kWorkerId) + "\tn\t2024-05-01T10:00:00Z\t2024-05-02T11:30:00+02:00\t-\n");
  EXPECT_EQ(out.err, "");

  auto sent = server_.requests_to(kPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, R"({"name":"n","uploadType":"source"})");
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok-1");
  // The workspace of the credentials used: BRIVEL_WORKSPACE_ID wins over the file's.
  const std::string project = read_file(project_file());
  // find_last_not_of('\n') + 1 keeps everything up to the last non-newline character, so trailing
  // newlines do not affect the comparison.
  EXPECT_EQ(project.substr(0, project.find_last_not_of('\n') + 1), written_project("prod"));
  EXPECT_EQ(project.find("baseURL"), std::string::npos);
}

// The first create writes workers.json. The second one finds it and refuses with exit 5 even
// without a token, so this check runs before authentication and before any request.
TEST_F(WorkersCreateE2eTest, ASecondCreateIsRefusedBeforeAnyRequest) {
  ASSERT_EQ(run({"workers", "create", "--name", "n", "--json"}).exit_code, 0);
  // Empties the request log so that request_count reflects only the second run.
  server_.clear_log();
  auto again = run({"workers", "create", "--name", "n"}, without("BRIVEL_API_TOKEN"));
  EXPECT_EQ(again.exit_code, 5);
  EXPECT_EQ(again.err, std::string("error: This directory already has a worker (") + kWorkerId +
                           ").\n  hint: Delete workers.json to create a new worker, or run `brv workers deploy` "
                           "to update the existing one.\n");
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(WorkersCreateE2eTest, JsonPrintsTheWorkerAlone) {
  // --env before the group selects dev, and that value lands in the project file. An empty --name
  // is accepted and sent unchanged, and JSON prints only the worker object.
  auto out = run({"--env", "dev", "workers", "create", "--name", "", "--json"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out.rfind(std::string("{\n  \"workerId\": \"") + kWorkerId + "\",\n  \"name\": \"\",", 0), 0u)
      << out.out;
  EXPECT_EQ(out.out.find("\"url\""), std::string::npos);
  EXPECT_EQ(server_.requests_to(kPath).at(0).body, R"({"name":"","uploadType":"source"})");
  const std::string project = read_file(project_file());
  EXPECT_EQ(project.substr(0, project.find_last_not_of('\n') + 1), written_project("dev"));
}

// Without --name and without a terminal the name cannot be prompted for: exit 1, no request, and
// no project file.
TEST_F(WorkersCreateE2eTest, WithoutANameOrTerminal) {
  auto out = run({"workers", "create"});
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_EQ(out.err,
            "error: A worker name is required to create a new worker.\n"
            "  hint: Pass `--name <name>` for non-interactive use.\n");
  EXPECT_EQ(server_.request_count(), 0u);
  EXPECT_FALSE(fs::exists(project_file()));
}

// When credentials are missing as well, the auth error (exit 4) is reported ahead of the missing
// name.
TEST_F(WorkersCreateE2eTest, WithoutCredentialsOrTerminalTheAuthErrorComesFirst) {
  auto out = run({"workers", "create"}, without("BRIVEL_API_TOKEN"));
  EXPECT_EQ(out.exit_code, 4);
  EXPECT_EQ(out.err.rfind("error: No auth token found for the current workspace.", 0), 0u) << out.err;
}

// A failed create exits 5 and must not write workers.json.
TEST_F(WorkersCreateE2eTest, RequestFailureLeavesTheProjectFileAlone) {
  server_.route("POST", kPath, FakeResponse::json(500, R"({"message":"boom"})"));
  auto out = run({"workers", "create", "--name", "n"});
  EXPECT_EQ(out.exit_code, 5);
  EXPECT_EQ(out.err.rfind("error: Failed to create worker", 0), 0u) << out.err;
  EXPECT_FALSE(fs::exists(project_file()));
}

// Runs in a directory named my-worker; the name prompt offers the directory's name, and a bare
// Enter accepts it.
TEST_F(WorkersCreateE2eTest, PromptOffersTheDirectoryName) {
  const fs::path directory = sandbox_.root() / "my-worker";
  fs::create_directories(directory);
  BrvRunOptions options = options_;
  options.cwd = directory;
  auto pty = sandbox_.start_pty({"workers", "create"}, options);
  ASSERT_TRUE(pty);
  ASSERT_TRUE(pty->wait_for("Worker name")) << pty->output();
  EXPECT_NE(pty->output().find("my-worker"), std::string::npos) << pty->output();
  pty->send("\r");
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_NE(pty->output().find("Worker created"), std::string::npos) << pty->output();
  EXPECT_EQ(server_.requests_to(kPath).at(0).body, R"({"name":"my-worker","uploadType":"source"})");
  EXPECT_TRUE(fs::exists(directory / "workers.json"));
}

// The typed answer keeps its leading space; no trimming happens before it is sent.
TEST_F(WorkersCreateE2eTest, PromptAnswerIsSentAsTyped) {
  auto pty = sandbox_.start_pty({"workers", "create", "--plain"}, options_);
  ASSERT_TRUE(pty);
  ASSERT_TRUE(pty->wait_for("Worker name")) << pty->output();
  pty->send(" odd name\r");
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_EQ(server_.requests_to(kPath).at(0).body, R"({"name":" odd name","uploadType":"source"})");
}

// Two signed-in workspaces, with neither workspace nor token taken from the environment, lead to a
// picker. The cursor-down sequence moves from Alpha to Beta and Enter selects it, so tok-b is sent
// and ws-b is written to the project file.
TEST_F(WorkersCreateE2eTest, PicksAmongSignedInWorkspacesOnATerminal) {
  write_file(sandbox_.brivel_home() / "workspaces.json",
             R"({"version": "1", "environments": {"prod": {"ws-a": {"id": "ws-a", "name": "Alpha"},)"
             R"( "ws-b": {"id": "ws-b", "name": "Beta"}}}})");
  write_file(sandbox_.brivel_home() / "auth.json", R"({"ws-a": "tok-a", "ws-b": "tok-b"})");
  BrvRunOptions options = without("BRIVEL_WORKSPACE_ID");
  // Adds BRIVEL_API_TOKEN with no value, so the token cannot come from the environment and must
  // come from auth.json.
  options.env.push_back({"BRIVEL_API_TOKEN", std::nullopt});
  auto pty = sandbox_.start_pty({"workers", "create", "--name", "n"}, options);
  ASSERT_TRUE(pty);
  // Waiting for the second entry's name ensures the whole list is drawn before any key is sent.
  ASSERT_TRUE(pty->wait_for("Beta")) << pty->output();
  EXPECT_NE(pty->output().find("Select a workspace"), std::string::npos);
  pty->send("\x1b[B\r");
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  auto sent = server_.requests_to(kPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok-b");
  EXPECT_NE(read_file(project_file()).find("\"workspaceId\": \"ws-b\""), std::string::npos)
      << read_file(project_file());
}

// A single signed-in workspace, also set as the default, is used without showing the picker.
TEST_F(WorkersCreateE2eTest, OneSignedInWorkspaceIsNotAsked) {
  write_file(sandbox_.brivel_home() / "workspaces.json",
             R"({"version": "1", "environments": {"prod": {"ws-a": {"id": "ws-a", "name": "Alpha"}}}})");
  write_file(sandbox_.brivel_home() / "config.json", R"({"version": "1", "defaultWorkspaceIds": {"prod": "ws-a"}})");
  write_file(sandbox_.brivel_home() / "auth.json", R"({"ws-a": "tok-a"})");
  BrvRunOptions options = without("BRIVEL_WORKSPACE_ID");
  options.env.push_back({"BRIVEL_API_TOKEN", std::nullopt});
  auto pty = sandbox_.start_pty({"workers", "create", "--name", "n"}, options);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_EQ(pty->output().find("Select a workspace"), std::string::npos) << pty->output();
  EXPECT_EQ(server_.requests_to(kPath).at(0).header("authorization"), "Bearer tok-a");
}

// Signed out on a terminal, create runs the browser sign-in first and then creates with the new
// token and workspace. The test also expects "Starting login flow" not to be printed.
TEST_F(WorkersCreateE2eTest, SignedOutOnATerminalSignsInFirst) {
  FakePrograms programs;
  // A fake xdg-open placed first on PATH stands in for opening a browser.
  programs.add("xdg-open", FakeBehavior().ignores_stdin());
  route_browser_sign_in();
  BrvRunOptions options = without("BRIVEL_WORKSPACE_ID");
  options.env.push_back({"BRIVEL_API_TOKEN", std::nullopt});
  options.path_prepend = {programs.bin_dir()};
  auto pty = sandbox_.start_pty({"workers", "create", "--name", "n"}, options);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_NE(pty->output().find("Authenticated!"), std::string::npos) << pty->output();
  EXPECT_EQ(pty->output().find("Starting login flow"), std::string::npos) << pty->output();
  EXPECT_NE(pty->output().find("Worker created"), std::string::npos) << pty->output();
  EXPECT_EQ(server_.requests_to(kPath).at(0).header("authorization"), "Bearer tok-new");
  EXPECT_NE(read_file(project_file()).find("\"workspaceId\": \"ws-new\""), std::string::npos);
}

}  // namespace
}  // namespace brv::testing
