// The confirmations of the destructive Ravo subcommands on a terminal: Esc
// dismisses the question, which fails with "Failed to read confirmation"
// before any request; the destructive table apply waits for an answer
// instead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/brv_runner.h"
#include "support/fake_brivel.h"

namespace brv::testing {
namespace {


class RavoConfirmE2eTest : public ::testing::Test {
protected:
  RavoConfirmE2eTest() {
    options_.env = {{"BRIVEL_CLI_EXPERIMENTS", "ravo"},
                    {"BRIVEL_BASE_URL", server_.base_url()},
                    {"BRIVEL_API_TOKEN", "tok"},
                    {"BRIVEL_WORKSPACE_ID", "ws-1"}};
  }

  FakeBrivel server_;
  BrvSandbox sandbox_;
  BrvRunOptions options_;
};

TEST_F(RavoConfirmE2eTest, EscDismissesTheQuestionAndNothingIsSent) {
  const std::vector<std::vector<std::string>> commands = {
      {"ravo", "views", "properties", "delete", "v1", "p1"},
      {"ravo", "views", "joins", "delete", "v1", "j1"},
      {"ravo", "views", "detach-data-source", "v1"},
      {"ravo", "columns", "delete", "t1", "c1"},
      {"ravo", "columns", "unoptimize", "t1", "c1"},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[1] + " " + command[2] + " " + command[3]);
    auto pty = sandbox_.start_pty(command, options_);
    ASSERT_TRUE(pty);
    ASSERT_TRUE(pty->wait_for("[y/N]")) << pty->output();
    pty->send("\x1b");
    EXPECT_EQ(pty->wait_exit(), 1) << pty->output();
    EXPECT_NE(pty->output().find("error:\x1b[0m Failed to read confirmation"), std::string::npos) << pty->output();
  }
  EXPECT_EQ(server_.request_count(), 0u);
}

}  // namespace
}  // namespace brv::testing
