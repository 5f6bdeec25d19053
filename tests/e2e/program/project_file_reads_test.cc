// A run reads its project file once, however many of its steps ask for it:
// the environment, the environment check, the worker ID, the workspace and
// the create-or-update decision of a deploy all take the one record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/workers/deploy/workers_deploy_e2e.h"
#include "support/file_open_counter.h"

namespace brv::testing {
namespace {

constexpr const char* kListSecretsPath = "/api/v3/workersListSecrets";

std::string project_with_workspace(const std::string& worker_member) {
  return R"({"version":"1","environment":"prod","workspaceId":"ws-1")" + worker_member + "}";
}

class ProjectFileReadsTest : public WorkersDeployE2eTest {
protected:
  ProjectFileReadsTest() {
    options_.env.push_back({"BRIVEL_CLI_EXPERIMENTS", "apps"});
    // The workspace is the project file's too, and no --env is given: every
    // step that may ask for the file does.
    options_.env.push_back({"BRIVEL_WORKSPACE_ID", std::nullopt});
    server_.route("POST", kListSecretsPath, FakeResponse::json(200, R"({"secrets":[]})"));
  }
};

TEST_F(ProjectFileReadsTest, EachCommandOpensItsProjectFileOnce) {
  const std::string with_worker = project_with_workspace(R"(,"workerId":")" + std::string(kWorkerId) + "\"");
  const std::string without_worker = project_with_workspace("");
  struct Case {
    std::vector<std::string> args;
    std::string file;
    std::string content;
    std::string request;  // the request that shows the run got through
  } cases[] = {
      {{"workers", "env", "list"}, "workers.json", with_worker, kListSecretsPath},
      {{"workers", "create", "--name", "n"}, "workers.json", without_worker, kCreatePath},
      {{"workers", "deploy", "--name", "n"}, "workers.json", without_worker, kCreatePath},
      {{"workers", "deploy"}, "workers.json", with_worker, kUpdatePath},
      {{"apps", "env", "list"}, "app.json", with_worker, kListSecretsPath},
  };
  for (const Case& c : cases) {
    std::string command = "brv";
    for (const std::string& arg : c.args) command += " " + arg;
    write_file(sandbox_.work() / c.file, c.content);
    server_.clear_log();
    FileOpenCounter opens(sandbox_.work());
    auto out = run(c.args);
    ASSERT_EQ(out.exit_code, 0) << command << ": " << out.err;
    EXPECT_EQ(server_.requests_to(c.request).size(), 1u) << command;
    EXPECT_EQ(opens.count(c.file), 1) << command;
  }
}

}  // namespace
}  // namespace brv::testing
