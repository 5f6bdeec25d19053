// `brv apps` run in-process: every leaf not in this build answers that it
// is not built yet, naming itself.
#include "commands/apps/apps_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "error/cli_error.h"
#include "support/test_context.h"

namespace brv::commands::apps {
namespace {


TEST(AppsCommandTest, LeavesOutsideThisBuildAreNotBuiltYet) {
  const std::vector<AppsCommand> leaves = {
      new_::Args{},
      deploy::Args{},
  };
  for (const AppsCommand& leaf : leaves) {
    testing::TestContext t({.command_path = "brv apps some leaf"});
    Status status = run_apps_command(t.ctx(), leaf);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().kind(), CliError::Kind::Message);
    EXPECT_EQ(status.error().message(), "`brv apps some leaf` is not built yet");
    EXPECT_EQ(error::exit_code(status.error()), 1);
    EXPECT_EQ(t.out(), "");
    EXPECT_EQ(t.err(), "");
  }
}

}  // namespace
}  // namespace brv::commands::apps
