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
    const char* text;
  };
  static const EnvMap own_environment{{"PATH", "/usr/bin:/bin"}};
  const std::vector<Case> cases = {
      {"undefined behaviour of a program with an environment of its own",
       [] { return run_process({test_tool("sanitizer_fault"), "overflow"}, own_environment).exit_code; },
       "report.sanitizer_fault.", "runtime error: signed integer overflow"},
      {"a memory fault of a program with an environment of its own",
       [] { return run_process({test_tool("sanitizer_fault"), "heap"}, own_environment).exit_code; },
       "report.sanitizer_fault.", "ERROR: AddressSanitizer: heap-use-after-free"},
      {"a memory fault of a forked copy of the test program",
       [] {
         return run_in_child([] {
           commit_sanitizer_fault(SanitizerFault::UseAfterFree);
           return 3;
         });
       },
       "report.", "ERROR: AddressSanitizer: heap-use-after-free"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The report ends the child with an error.
    EXPECT_EQ(c.start(), 1);
    const std::vector<std::string> reports = take_sanitizer_reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0], StartsWith(c.file));
    EXPECT_THAT(reports[0], HasSubstr(c.text));
  }
}

// The report fails the test that caused it, and only that one: run on
// suite_check_cases, a program that starts as the test programs do, whose
// case starting a faulting child passes on its own terms.
TEST(SanitizerReportsTest, AReportFailsTheTestThatCausedItAndNoOther) {
  if (!kUnderAddressSanitizer) GTEST_SKIP() << "only the sanitizer build reports";
  // No option of this program's own GoogleTest (its output file, its shard)
  // reaches the other.
  const ProcessResult run = run_process({test_tool("suite_check_cases"), "--gtest_filter=SuiteSanitizerCases.*",
                                         "--gtest_color=no", "--gtest_brief=0"},
                                        EnvMap{{"PATH", "/usr/bin:/bin"}});
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("[  FAILED  ] SuiteSanitizerCases.AChildWritesAReport ("));
  EXPECT_THAT(run.out, HasSubstr("a process of this test wrote a sanitizer report: report.sanitizer_fault."));
  EXPECT_THAT(run.out, HasSubstr("runtime error: signed integer overflow"));
  EXPECT_THAT(run.out, HasSubstr("[       OK ] SuiteSanitizerCases.AChildWritesNoReport ("));
  EXPECT_THAT(run.out, HasSubstr("1 FAILED TEST"));
}

}  // namespace
}  // namespace brv::testing
