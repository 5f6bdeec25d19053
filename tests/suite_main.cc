// The entry of the unit and end-to-end test programs: GoogleTest's, run from
// a known signal state that no test may leave changed, with the sanitizer
// build's check that no process of a test wrote a report.
#include <gtest/gtest.h>

#include "support/sanitizer_reports.h"
#include "support/signal_state.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  brv::testing::reset_signal_state_for_tests();
  brv::testing::watch_signal_state();
  brv::testing::watch_sanitizer_reports(BRV_TEST_TOOLS_DIR "/sanitizer-reports");
  const int failed = RUN_ALL_TESTS();
  const bool clean = brv::testing::finish_sanitizer_reports();
  return failed != 0 || !clean ? 1 : 0;
}
