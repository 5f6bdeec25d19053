/*
 * Checks Layout splitting one axis of a rect among constraints, with Flex deciding where spare
 * cells go and spacing putting gaps between parts. The cases fix the order in which parts give way
 * when space runs short: minimums hold over lengths, lengths hold over percentages, and max is a
 * ceiling that still gives way. Fill takes spare space before minimums grow, and spacing stays
 * until parts are cut. The other axis and the offsets are copied from the input rect.
 */
#include "tui/layout.h"

#include <gtest/gtest.h>

namespace brv::tui {
namespace {

using C = Constraint;

// The sizes (and the start of the first part) of a split across `size` cells.
struct Case {
  const char* name;
  std::vector<Constraint> constraints;
  std::uint16_t size;
  Flex flex;
  std::uint16_t spacing;
  // Start columns of each part; the input rect starts at x 0, so these are absolute.
  std::vector<std::uint16_t> starts;
  std::vector<std::uint16_t> sizes;
};

TEST(Layout, SplitsByConstraints) {
  // Trace for the too-narrow case: of 60 cells min(40) keeps 40, leaving 20 for the length of 35.
  // For the centred case: 81-30=51 spare cells, split 25 before and 26 after, with the odd cell
  // going to the later part.
  const std::vector<Case> cases = {
      {"list pane and detail", {C::length(35), C::min(40)}, 120, Flex::Start, 0, {0, 35}, {35, 85}},
      {"too narrow: the minimum holds, the length gives way", {C::length(35), C::min(40)}, 60, Flex::Start, 0,
       {0, 20}, {20, 40}},
      {"tab bar and body", {C::length(2), C::min(1)}, 10, Flex::Start, 0, {0, 2}, {2, 8}},
      {"tab bar and body, two rows", {C::length(2), C::min(1)}, 2, Flex::Start, 0, {0, 1}, {1, 1}},
      {"list and filter row", {C::min(1), C::length(1)}, 10, Flex::Start, 0, {0, 9}, {9, 1}},
      {"centred between two minimums", {C::min(0), C::length(30), C::min(0)}, 81, Flex::Center, 0, {0, 25, 55},
       {25, 30, 26}},
      {"centred, wider than the space", {C::min(0), C::length(60), C::min(0)}, 30, Flex::Center, 0, {0, 0, 30},
       {0, 30, 0}},
      {"popup two rows above the bottom", {C::min(0), C::length(20), C::length(2)}, 24, Flex::End, 0, {0, 2, 22},
       {2, 20, 2}},
      {"flex start leaves the rest after", {C::length(3)}, 10, Flex::Start, 0, {0}, {3}},
      {"flex end leaves the rest before", {C::length(3)}, 10, Flex::End, 0, {7}, {3}},
      {"flex center splits the rest", {C::length(3)}, 10, Flex::Center, 0, {3}, {3}},
      {"percentages", {C::percentage(50), C::percentage(50)}, 10, Flex::Start, 0, {0, 5}, {5, 5}},
      {"ratio and fill", {C::ratio(1, 3), C::fill(1)}, 9, Flex::Start, 0, {0, 3}, {3, 6}},
      {"fills by weight", {C::fill(1), C::fill(2)}, 9, Flex::Start, 0, {0, 3}, {3, 6}},
      {"fill takes the rest before minimums do", {C::min(2), C::fill(1)}, 10, Flex::Start, 0, {0, 2}, {2, 8}},
      {"max is a ceiling", {C::max(5), C::min(0)}, 20, Flex::Start, 0, {0, 5}, {5, 15}},
      {"max gives way", {C::max(5)}, 3, Flex::Start, 0, {0}, {3}},
      {"percentage gives way before length", {C::percentage(100), C::length(4)}, 10, Flex::Start, 0, {0, 6},
       {6, 4}},
      {"table columns with spacing", {C::min(12), C::length(20), C::length(10)}, 80, Flex::Start, 1, {0, 49, 70},
       {48, 20, 10}},
      {"spacing shrinks when nothing fits", {C::length(1), C::length(1)}, 1, Flex::Start, 5, {0, 1}, {1, 0}},
      // Short of space, the columns give way and the spacing stays.
      {"short table columns keep their spacing", {C::length(20), C::min(12), C::length(24), C::length(6)}, 40,
       Flex::Start, 1, {0, 11, 24, 37}, {10, 12, 12, 3}},
      {"spacing shrinks only so each part keeps a cell", {C::length(4), C::length(4), C::length(4)}, 4, Flex::Start,
       2, {0, 2, 3}, {2, 1, 1}},
      {"zero space", {C::min(3), C::length(2)}, 0, Flex::Start, 0, {0, 0}, {0, 0}},
  };
  // Trace for the table columns: 80 cells minus two gaps of 1 leaves 78, the lengths take 30, the
  // min(12) part gets 48, so starts are 0, 49 and 70. In the short case 40 minus three gaps leaves
  // 37 = 10+12+12+3.
  for (const auto& c : cases) {
    // The rect starts at y 3 with height 7, so the checks below can see those values pass through
    // unchanged.
    const auto rects = Layout::horizontal(c.constraints).flex(c.flex).spacing(c.spacing).split(Rect{0, 3, c.size, 7});
    ASSERT_EQ(rects.size(), c.sizes.size()) << c.name;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      EXPECT_EQ(rects[i].x, c.starts[i]) << c.name << " part " << i;
      EXPECT_EQ(rects[i].width, c.sizes[i]) << c.name << " part " << i;
      EXPECT_EQ(rects[i].y, 3) << c.name;
      EXPECT_EQ(rects[i].height, 7) << c.name;
    }
  }
}

TEST(Layout, VerticalSplitKeepsColumnsAndOffsets) {
  // A vertical split moves along y and keeps x and width: 2 rows from y 5, then the remaining 8
  // from y 7.
  const auto rects = Layout::vertical({C::length(2), C::min(1)}).split(Rect{4, 5, 30, 10});
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0], (Rect{4, 5, 30, 2}));
  EXPECT_EQ(rects[1], (Rect{4, 7, 30, 8}));
  // No constraints give no parts.
  EXPECT_TRUE(Layout::vertical({}).split(Rect{0, 0, 5, 5}).empty());
}

TEST(Layout, CenteredRect) {
  // (80-60)/2=10 and (24-10)/2=7.
  EXPECT_EQ(centered_rect(Rect{0, 0, 80, 24}, 60, 10), (Rect{10, 7, 60, 10}));
  // A requested size larger than the area is clamped to the area.
  EXPECT_EQ(centered_rect(Rect{0, 0, 30, 5}, 60, 10), (Rect{0, 0, 30, 5}));
  // Offsets are relative to the area: 2 + (11-4)/2 = 5, with the odd cell going after.
  EXPECT_EQ(centered_rect(Rect{2, 2, 11, 11}, 4, 4), (Rect{5, 5, 4, 4}));
}

}  // namespace
}  // namespace brv::tui
