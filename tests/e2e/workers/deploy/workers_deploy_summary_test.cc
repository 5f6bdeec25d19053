// The summary of `brv workers deploy` as a terminal shows it, and the
// summary of a redeploy.
#include <gtest/gtest.h>

#include "e2e/workers/deploy/workers_deploy_e2e.h"
#include "support/golden.h"

namespace brv::testing {
namespace {

// Removes every CR, not only the one before a line feed, so pseudo-terminal output compares line
// for line with LF text.
std::string without_cr(std::string text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

// `text` with every `from` replaced by `to`.
std::string with_replaced(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a `to` that contains `from` is not replaced
  // again. For example, "a" with from "a" and to "aa" becomes "aa", and the next search starts at
  // 2 and finds nothing.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// One capability of each of three kinds; the webhook carries two URLs.
const char* const kCapabilities =
    R"({"capabilities":[)"
    R"({"_tag":"sync","key":"issues"},)"
    R"({"_tag":"webhook","key":"orders-hook","webhookUrls":["https://hooks.test/1","https://hooks.test/2"]},)"
    R"({"_tag":"custom_block","key":"board-block","config":{"manifest":{"slashCommand":"board"}}}]})";

class WorkersDeploySummaryTest : public WorkersDeployE2eTest {};

TEST_F(WorkersDeploySummaryTest, ATerminalWithoutColoursShowsTheBlockByteForByte) {
  fetch_answers(kCapabilities);
  // Answers the sync-status read for the "issues" capability with collection "c-1".
  server_.route("POST", kSyncStatusPath, FakeResponse::json(200, sync_status_json("issues", "c-1")));
  BrvRunOptions options = options_;
  options.env.push_back({"NO_COLOR", "1"});
  auto pty = sandbox_.start_pty({"workers", "deploy", "--name", "n"}, options);
  ASSERT_TRUE(pty);
  ASSERT_EQ(pty->wait_exit(), 0) << pty->output();
  // The block the unit test of the summary shows for the same worker, with
  // the service's address and the worker's ID in its place.
  const std::string shown = without_cr(pty->output());
  // The block runs from the last "Worker created" line to the end of the output, leaving out the
  // progress printed before it.
  const std::size_t summary = shown.rfind("\u2714 Worker created\n");
  ASSERT_NE(summary, std::string::npos) << shown;
  // The fake service's address and the worker ID change from run to run, so they are replaced with
  // the fixed values the golden file holds.
  const std::string block = with_replaced(with_replaced(shown.substr(summary), server_.base_url(), "https://app.test"),
                                          kWorkerId, "w-1");
  test::expect_matches_golden("golden/workers/deploy_summary_created.golden", block, "the summary of a new worker");
}

TEST_F(WorkersDeploySummaryTest, ARedeployDimsKeptItemsAndListsRemovedOnesPlainly) {
  // A project file that names kWorkerId in prod turns this deploy into an update.
  write_project(project_json("prod", kWorkerId));
  // The old capabilities are "kept" and "old". The new fetch returns only "kept", so "old" counts
  // as removed.
  server_.route("POST", kListCapabilitiesPath,
                FakeResponse::json(200, R"({"capabilities":[{"_tag":"tool","key":"kept"},)"
                                        R"({"_tag":"custom_block","key":"old","config":{"manifest":{"slashCommand":"old"}}}]})"));
  fetch_answers(R"({"capabilities":[{"_tag":"tool","key":"kept"}]})");
  BrvRunOptions options = options_;
  // Forcing colour makes the escape codes checkable: kept items are dim (2m), the removed one gets
  // a red minus (31m), and its slash command is not shown.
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

TEST_F(WorkersDeploySummaryTest, JsonOnAPipe) {
  fetch_answers(kCapabilities);
  auto out = run({"workers", "deploy", "--name", "n", "--json"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  // On a pipe, --json prints indented JSON to standard output, with is_update false for a new
  // worker.
  EXPECT_NE(out.out.find("\"worker_id\": \"" + std::string(kWorkerId) + "\",\n  \"worker_url\": \"" +
                         server_.base_url() + "/developers/workers/" + kWorkerId + "\",\n  \"is_update\": false,\n"),
            std::string::npos)
      << out.out;
  // Only the first of the webhook's two URLs is listed, and database_links is empty.
  EXPECT_NE(out.out.find("\"webhook_urls\": [\n    {\n      \"key\": \"orders-hook\",\n      \"url\": "
                         "\"https://hooks.test/1\"\n    }\n  ],\n  \"database_links\": []\n}\n"),
            std::string::npos)
      << out.out;
}

}  // namespace
}  // namespace brv::testing
