// In the sanitizer build a report of any process a test starts reaches the
// test (see support/sanitizer_reports.h), even from a child that is expected
// to fail, whose standard error is not looked at, and whose environment the
// test made up on its own.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/brv_runner.h"
#include "support/process.h"
#include "support/sanitizer_reports.h"

namespace brv::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(SanitizerReportsTest, AReportOfAChildReachesTheTestThatStartedIt) {
  if (!kUnderAddressSanitizer) GTEST_SKIP() << "only the sanitizer build reports";
  struct Case {
    const char* name;
    int (*start)();
    const char* file;
  };
  const std::vector<Case> cases = {
      {"a program with an environment of its own",
       [] {
         return run_process({test_tool("sanitizer_fault")}, EnvMap{{"PATH", "/usr/bin:/bin"}}).exit_code;
       },
       "report.sanitizer_fault."},
      {"a forked copy of the test program", [] { return run_in_child([] { return overflow_for_sanitizer_check(1); }); },
       "report.brv_e2e_tests."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The report ends the child with an error.
    EXPECT_EQ(c.start(), 1);
    const std::vector<std::string> reports = take_sanitizer_reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0], StartsWith(c.file));
    EXPECT_THAT(reports[0], HasSubstr("runtime error: signed integer overflow"));
  }
}

}  // namespace
}  // namespace brv::testing
