// `brv workers`: the environment check of the project file before every
// subcommand, with its exemptions.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/workers/leaf_contract.h"
#include "e2e/workers/workers_e2e.h"
#include "support/command_line.h"

namespace brv::testing {
namespace {

constexpr const char* kMismatch =
    "error: workers.json was created for the \"dev\" environment, but you are using \"prod\".\n"
    "  hint: Use `--env dev` to target this config's environment. To redeploy in the selected environment, "
    "delete the worker and workers.json, then run `brv workers deploy`.\n";

class WorkersDispatchE2eTest : public WorkersE2eTest {
protected:
  WorkersDispatchE2eTest() {
    write_project(project_json("dev", kWorkerId));
  }
};

// The leaf contract of the family: every leaf checks the project file's
// environment before it sends anything, but for the leaves that are exempt
// by design.
TEST_F(WorkersDispatchE2eTest, EveryLeafChecksTheEnvironmentBeforeAnyRequest) {
  // Leaves that never look at a deployed worker's project file.
  const std::set<Words> exempt = {
      {"new"},
      {"customblocks", "quickstart"},
      {"customblocks", "dev"},
      {"customblocks", "sample"},
      {"customblocks", "make"},
      // Checked only without a workspace variable (its own test below).
      {"availability"},
  };
  // Words for leaves whose required arguments need a particular shape, or
  // that would otherwise stop at a question.
  const std::map<Words, Words> given = {
      {{"create"}, {"--name", "n"}},
      {{"delete"}, {"--yes"}},
      {{"download"}, {"--dir", "d"}},
  };
  const BrvRunOptions options = without("BRIVEL_WORKSPACE_ID");
  const std::size_t checked = expect_every_leaf_stops_before_any_request(
      {"workers"}, exempt, given, server_, kMismatch, [&](const Words& argv) { return run(argv, options); });
  EXPECT_GE(checked, 17u);
  // The project file is left as it was.
  EXPECT_EQ(read_file(project_file()), project_json("dev", kWorkerId));
}

TEST_F(WorkersDispatchE2eTest, NewAndCustomBlocksAreNotChecked) {
  // The template catalogue is asked of the fake service (which has no route for it).
  BrvRunOptions options = options_;
  options.env.push_back({"BRIVEL_TEMPLATE_RAW_URL", server_.base_url()});
  for (const std::vector<std::string>& argv :
       {std::vector<std::string>{"--env", "prod", "workers", "new", "d"},
        std::vector<std::string>{"--env", "prod", "workers", "customblocks", "dev", "./nope"}}) {
    auto out = run(argv, options);
    EXPECT_EQ(out.err.find("was created for"), std::string::npos) << out.err;
  }
}

TEST_F(WorkersDispatchE2eTest, AvailabilityIsCheckedOnlyWithoutAWorkspaceVariable) {
  server_.route("POST", "/api/v3/workersGetAvailability",
                FakeResponse::json(200, R"({"membershipType":"owner","workersAvailability":"enabled",)"
                                        R"("canCreateWorker":true,"customBlocksAvailability":"enabled"})"));
  auto with_workspace = run({"--env", "prod", "workers", "availability"});
  ASSERT_EQ(with_workspace.exit_code, 0) << with_workspace.err;
  EXPECT_EQ(with_workspace.out, "enabled\ttrue\tenabled\towner\n");

  BrvRunOptions empty_workspace = options_;
  empty_workspace.env.push_back({"BRIVEL_WORKSPACE_ID", ""});
  auto checked = run({"--env", "prod", "workers", "availability"}, empty_workspace);
  EXPECT_EQ(checked.exit_code, 1);
  EXPECT_EQ(checked.err, kMismatch);
}

TEST_F(WorkersDispatchE2eTest, WithoutAnExplicitEnvironmentTheFilesIsUsed) {
  server_.route("POST", "/api/v3/workersListWorkers", FakeResponse::json(200, R"({"workers":[]})"));
  auto out = run({"workers", "list", "--json"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, "[]\n");
}

TEST_F(WorkersDispatchE2eTest, AnUnreadableProjectFileStopsList) {
  write_project("{not json");
  auto out = run({"workers", "list"});
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_NE(out.err.find("error: Failed to parse "), std::string::npos) << out.err;
  EXPECT_NE(out.err.find("workers.json\n"), std::string::npos) << out.err;
  EXPECT_EQ(server_.request_count(), 0u);
}

}  // namespace
}  // namespace brv::testing
