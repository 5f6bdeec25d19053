// The workers groups through the built program: long help ends with the
// command's own sections, and relation and range checks end as usage errors.
#include <gtest/gtest.h>

#include "support/brv_runner.h"
#include "support/command_line.h"

namespace brv::testing {
namespace {

// Long help for `workers new` lists the template source forms and ends with the alpha warning.
// Short help for `workers init` leaves out the Template Sources section.
TEST(WorkersGroupsCliE2eTest, NewLongHelpEndsWithTheWorkflowWarning) {
  ProcessResult result = run_brv({"workers", "new", "--help"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_NE(result.out.find("\n  https://github.com/<owner>/<repo>/tree/<ref>/<path>  Public GitHub repository path\n"),
            std::string::npos)
      << result.out;
  // The last line of the long help must be exactly this text, so no section may be printed after
  // the warning.
  EXPECT_TRUE(ends_with(result.out, "  is passed. In non-interactive use, pass the flag after confirming access.\n"))
      << result.out;
  ProcessResult short_help = run_brv({"workers", "init", "-h"});
  EXPECT_EQ(short_help.exit_code, 0);
  EXPECT_EQ(short_help.out.find("Template Sources"), std::string::npos);
}

TEST(WorkersGroupsCliE2eTest, UsageErrorsExitTwo) {
  // Each argv is rejected by argument checks alone: a port of 0, an extra positional, --local on
  // sync trigger, detach with no target, and --schema-only together with --limit.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"workers", "customblocks", "dev", "--port", "0"},
           {"workers", "customblocks", "dev", "dir", "extra"},
           {"workers", "sync", "trigger", "k", "--local"},
           {"workers", "databases", "detach"},
           {"workers", "customblocks", "sample", "1f2e3d4c5b6a47988796a5b4c3d2e1f0", "--schema-only", "--limit", "5"},
       }) {
    ProcessResult result = run_brv(args);
    // Usage errors exit with 2. The last argument is printed to show which case failed.
    EXPECT_EQ(result.exit_code, 2) << args.back();
    EXPECT_EQ(result.out, "");
    // stderr must begin with "error: ", and nothing goes to stdout.
    EXPECT_EQ(result.err.rfind("error: ", 0), 0u) << result.err;
  }
}

}  // namespace
}  // namespace brv::testing
