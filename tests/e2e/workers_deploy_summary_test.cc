// The summary of `brv workers deploy` as a terminal shows it, and the
// summary of a redeploy.
#include <gtest/gtest.h>

#include "e2e/workers_deploy_e2e.h"

namespace brv::testing {
namespace {

// Removes every carriage return, so terminal output, which ends lines with \r\n, can be compared
// with text written using \n.
std::string without_cr(std::string text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

// Holds one capability of each kind the summary lists: a sync, a webhook with a given URL, and a
// custom block whose manifest sets a slash command.
const char* const kCapabilities =
    R"({"capabilities":[)"
    R"({"_tag":"sync","key":"issues"},)"
    R"({"_tag":"webhook","key":"orders-hook","webhookUrls":["https://hooks.test/orders"]},)"
    R"({"_tag":"custom_block","key":"board-block","config":{"manifest":{"slashCommand":"board"}}}]})";

class WorkersDeploySummaryTest : public WorkersDeployE2eTest {};

TEST_F(WorkersDeploySummaryTest, ATerminalWithoutColoursShowsTheBlockByteForByte) {
  fetch_answers(kCapabilities);
  // The sync status links the sync issues to collection c-7, which appears as the database line
  // <base>/ds/c-7 used by issues.
  server_.route("POST", kSyncStatusPath, FakeResponse::json(200, sync_status_json("issues", "c-7")));
  BrvRunOptions options = options_;
  options.env.push_back({"NO_COLOR", "1"});
  auto pty = sandbox_.start_pty({"workers", "deploy", "--name", "n"}, options);
  ASSERT_TRUE(pty);
  ASSERT_EQ(pty->wait_exit(), 0) << pty->output();
  const std::string base = server_.base_url();
  const std::string expected = "\u2714 Worker created\n"
                               "  \u2192 " + base + "/developers/workers/" + kWorkerId + "\n"
                               "\n"
                               "  Syncs:\n"
                               "    + issues\n"
                               "\n"
                               "  Webhooks:\n"
                               "    + orders-hook\n"
                               "\n"
                               "  Databases:\n"
                               "    + " + base + "/ds/c-7\n"
                               "        Used by sync: issues\n"
                               "\n"
                               "  Custom blocks:\n"
                               "    + board-block  /board\n"
                               "\n"
                               "  To check sync status, run: brv workers sync status\n"
                               "\n"
                               "  To add a custom block to Brivel, use /custom or the slash command above.\n"
                               "\n"
                               "  Webhook URLs:\n"
                               "    \u2192 https://hooks.test/orders  (orders-hook)\n"
                               "\n"
                               "  To list webhook URLs later, run: brv workers webhooks list\n";
  const std::string shown = without_cr(pty->output());
  // Only the tail is compared, because other output comes before the summary block; the size check
  // keeps substr from being given an out-of-range start.
  ASSERT_GE(shown.size(), expected.size()) << shown;
  EXPECT_EQ(shown.substr(shown.size() - expected.size()), expected) << shown;
}

// The project file makes this deploy an update of the existing worker. Before the deploy the
// worker had kept and old; afterwards it has only kept. The kept item is dimmed, old gets a red
// minus, and its slash command is not shown.
TEST_F(WorkersDeploySummaryTest, ARedeployDimsKeptItemsAndListsRemovedOnesPlainly) {
  write_project(project_json("prod", kWorkerId));
  server_.route("POST", kListCapabilitiesPath,
                FakeResponse::json(200, R"({"capabilities":[{"_tag":"tool","key":"kept"},)"
                                        R"({"_tag":"custom_block","key":"old","config":{"manifest":{"slashCommand":"old"}}}]})"));
  fetch_answers(R"({"capabilities":[{"_tag":"tool","key":"kept"}]})");
  BrvRunOptions options = options_;
  // CLICOLOR_FORCE turns colours on under the terminal, so the dim and red sequences can be
  // checked.
  options.env.push_back({"CLICOLOR_FORCE", "1"});
  auto pty = sandbox_.start_pty({"workers", "deploy"}, options);
  ASSERT_TRUE(pty);
  ASSERT_EQ(pty->wait_exit(), 0) << pty->output();
  const std::string shown = without_cr(pty->output());
  EXPECT_NE(shown.find("Worker updated"), std::string::npos) << shown;
  EXPECT_NE(shown.find("    \x1b[2m  kept\x1b[0m\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("    \x1b[31m-\x1b[0m old\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("/old"), std::string::npos) << shown;
}

// On a pipe with --json, the result is a JSON object with is_update set to false and the webhook
// URL taken from the capability. database_links is empty in this run.
TEST_F(WorkersDeploySummaryTest, JsonOnAPipe) {
  fetch_answers(kCapabilities);
  auto out = run({"workers", "deploy", "--name", "n", "--json"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_NE(out.out.find("\"worker_id\": \"" + std::string(kWorkerId) + "\",\n  \"worker_url\": \"" +
                         server_.base_url() + "/developers/workers/" + kWorkerId + "\",\n  \"is_update\": false,\n"),
            std::string::npos)
      << out.out;
  EXPECT_NE(out.out.find("\"webhook_urls\": [\n    {\n      \"key\": \"orders-hook\",\n      \"url\": "
                         "\"https://hooks.test/orders\"\n    }\n  ],\n  \"database_links\": []\n}\n"),
            std::string::npos)
      << out.out;
}

}  // namespace
}  // namespace brv::testing
