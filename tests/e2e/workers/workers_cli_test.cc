// The workers command line through the built program: group help, value
// checks and undefined switches end as usage errors with exit code 2.
#include <gtest/gtest.h>

#include "support/brv_runner.h"

namespace brv::testing::workers_cli_test {
namespace {

// Substring check used for stderr text whose surrounding content is not pinned down.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The group given alone is a usage error with exit code 2. Its help goes to stderr and must match,
// byte for byte, what -h prints to stdout; the customblocks command must not be listed.
TEST(WorkersCliE2eTest, GroupAlonePrintsHelpOnStderr) {
  ProcessResult result = run_brv({"workers"});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.err.rfind("Manage workers (Beta)\n\nUsage: brv workers [OPTIONS] <COMMAND>\n", 0) == 0)
      << result.err;
  EXPECT_TRUE(contains(result.err, "\n  availability ")) << result.err;
  EXPECT_FALSE(contains(result.err, "customblocks"));
  EXPECT_EQ(result.err, run_brv({"workers", "-h"}).out);
}

// These tests call run_brv with no fake service, so every refusal comes from argument parsing: a
// worker ID must parse as a UUID before anything else happens.
TEST(WorkersCliE2eTest, InvalidWorkerId) {
  ProcessResult result = run_brv({"workers", "get", "not-a-uuid"});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(contains(result.err,
                       "error: invalid value 'not-a-uuid' for '[WORKER_ID]': Invalid worker ID `not-a-uuid`. Expected "
                       "a UUID. Hint: Pass the worker ID, not the worker name. Run `brv workers list` to look up the "
                       "correct ID.\n"))
      << result.err;
}

// 101 is one past the upper bound of 1 to 100, so the value check fails with exit 2.
TEST(WorkersCliE2eTest, PageSizeOutOfRange) {
  ProcessResult result = run_brv({"workers", "runs", "list", "--page-size", "101"});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_TRUE(contains(result.err, "page size must be between 1 and 100")) << result.err;
}

// delete defines no -y switch, so the parser rejects it with exit 2 and quotes the switch in the
// error.
TEST(WorkersCliE2eTest, DeleteHasNoShortYes) {
  ProcessResult result = run_brv({"workers", "delete", "-y"});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_TRUE(contains(result.err, "'-y'")) << result.err;
}

}  // namespace
}  // namespace brv::testing::workers_cli_test
