// `brv apps`: the environment check of the app config before every
// subcommand that acts on a deployed app, with its exemptions.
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

constexpr const char* kAppMismatch =
    "error: app.json was created for the \"dev\" environment, but you are using \"prod\".\n"
    "  hint: Use `--env dev` to target this config's environment. To redeploy in the selected environment, "
    "delete the worker and app.json, then run `brv apps deploy`.\n";

class AppsDispatchE2eTest : public WorkersE2eTest {
protected:
  AppsDispatchE2eTest() {
    options_.env.push_back({"BRIVEL_CLI_EXPERIMENTS", "apps"});
    write_file(app_file(), project_json("dev", kWorkerId));
  }

  std::filesystem::path app_file() const { return sandbox_.work() / "app.json"; }
};

// The leaf contract of the family: every leaf that acts on a deployed app
// checks the app config's environment before it sends anything.
TEST_F(AppsDispatchE2eTest, EveryLeafChecksTheEnvironmentBeforeAnyRequest) {
  // Leaves that make or name an app config rather than act on one.
  const std::set<Words> exempt = {{"new"}, {"link"}};
  const BrvRunOptions options = without("BRIVEL_WORKSPACE_ID");
  const std::size_t checked = expect_every_leaf_stops_before_any_request(
      {"apps"}, exempt, {}, server_, kAppMismatch, [&](const Words& argv) { return run(argv, options); });
  EXPECT_GE(checked, 10u);
  EXPECT_EQ(read_file(app_file()), project_json("dev", kWorkerId));
}

}  // namespace
}  // namespace brv::testing
