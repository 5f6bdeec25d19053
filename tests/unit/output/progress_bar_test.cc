/*
 * Checks the byte and time formatters used by the progress bar, and its cell string.
 */
#include "output/progress_bar.h"

#include <gtest/gtest.h>

namespace brv::output {
namespace {

// Counts below 1024 bytes print exact. Larger counts print two decimals in the largest binary
// unit, so 1536 / 1024 gives 1.50 KiB. Times show seconds under a minute, then minutes and
// seconds, then hours and minutes, so 185 gives 3m 5s.
TEST(ProgressBarTest, CountsInBinaryUnitsAndTimesInWholeUnits) {
  EXPECT_EQ(format_binary_bytes(0), "0 B");
  EXPECT_EQ(format_binary_bytes(1023), "1023 B");
  EXPECT_EQ(format_binary_bytes(1536), "1.50 KiB");
  EXPECT_EQ(format_binary_bytes(20 * 1024 * 1024), "20.00 MiB");
  EXPECT_EQ(format_binary_bytes(1ULL << 30), "1.00 GiB");
  EXPECT_EQ(format_eta(0), "0s");
  EXPECT_EQ(format_eta(59), "59s");
  EXPECT_EQ(format_eta(185), "3m 5s");
  EXPECT_EQ(format_eta(7200), "2h 0m");
}

TEST(ProgressBarTest, TheBarFillsWithItsHeadAtThePosition) {
  struct Case {
    std::uint64_t position, total;
    const char* cells;
    std::size_t filled;
  };
  const Case cases[] = {
      {0, 100, "----------", 0},
      {50, 100, "=====>----", 6},
      {99, 100, "=========>", 10},
      {100, 100, "==========", 10},
      {5, 0, "==========", 10},
  };
  for (const Case& c : cases) {
    std::size_t filled = 0;
    // filled counts the = cells plus the > head. At 50 of 100 over 10 cells that is 5 plus the
    // head, giving 6; at 99 it is 9 plus the head, giving 10; a full bar has no head, and a total
    // of 0 counts as full.
    EXPECT_EQ(progress_bar_cells(c.position, c.total, 10, filled), c.cells) << c.position;
    EXPECT_EQ(filled, c.filled) << c.position;
  }
}

}  // namespace
}  // namespace brv::output
