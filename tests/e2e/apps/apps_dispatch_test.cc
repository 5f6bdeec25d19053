// `brv apps`: the environment check of the app config before every
// subcommand that acts on a deployed app, with its exemptions.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/workers/workers_e2e.h"
#include "main/cli_tree.h"
#include "support/command_line.h"
#include "support/command_tree.h"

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
  const cli::Command root = main::cli_command();
  // Leaves that make or name an app config rather than act on one.
  const std::set<Words> exempt = {{"new"}, {"link"}};
  BrvRunOptions options = without("BRIVEL_WORKSPACE_ID");
  std::size_t checked = 0;
  for (const Words& leaf : leaves_below(root, {"apps"})) {
    if (exempt.count(leaf) != 0) continue;
    Words argv = {"--env", "prod"};
    const Words line = leaf_line(root, {"apps"}, leaf, {});
    argv.insert(argv.end(), line.begin(), line.end());
    SCOPED_TRACE(joined(argv));
    const std::size_t before = server_.request_count();
    auto out = run(argv, options);
    EXPECT_EQ(out.exit_code, 1);
    EXPECT_EQ(out.err, kAppMismatch);
    EXPECT_EQ(out.out, "");
    EXPECT_EQ(server_.request_count(), before);
    ++checked;
  }
  EXPECT_GE(checked, 10u);
  EXPECT_EQ(read_file(app_file()), project_json("dev", kWorkerId));
}

}  // namespace
}  // namespace brv::testing
