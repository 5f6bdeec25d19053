/*
 * Checks Tabs drawing each title padded by one space on each side and joined by a divider. The
 * selected title takes the highlight style laid over the base style, and the row is cut at the
 * right edge. It also checks that Clear resets cells to a default Cell.
 */
#include "tui/tabs.h"

#include <gtest/gtest.h>

namespace brv::tui {
namespace {

TEST(Tabs, PaddedTitlesWithDividersAndAHighlightedSelection) {
  Buffer buf(Rect{0, 0, 24, 2});
  // Column trace: " Overview " takes 0-9 and the divider 10, then " Runs " takes 11-16, so the
  // selected title's text starts at 12.
  Tabs({Line("Overview"), Line("Runs"), Line("Env")})
      .select(1)
      .style(Style().fg(Color::Reset).bg(Color::Reset).dim())
      .highlight_style(Style().fg(Color::Black).bg(Color::White).bold().remove_modifier(Modifier::Dim))
      .render(buf.area(), buf);
  EXPECT_EQ(buf.lines(), (std::vector<std::string>{" Overview \u2502 Runs \u2502 Env  ", "                        "}));
  EXPECT_EQ(buf.at(12, 0).fg, Color::Black);
  EXPECT_EQ(buf.at(12, 0).bg, Color::White);
  // The highlight removes dim, so only bold remains.
  EXPECT_EQ(buf.at(12, 0).modifier, Modifier::Bold);
  EXPECT_EQ(buf.at(11, 0).modifier, Modifier::Dim);  // padding is no title
  EXPECT_EQ(buf.at(16, 0).modifier, Modifier::Dim);
  EXPECT_EQ(buf.at(0, 1).modifier, Modifier::Dim);  // the whole area takes the style
}

TEST(Tabs, CutAtTheRightEdge) {
  Buffer buf(Rect{0, 0, 12, 1});
  Tabs({Line("Overview"), Line("Runs")}).render(buf.area(), buf);
  // After " Overview " and the divider at 10, only the padding space at 11 fits.
  EXPECT_EQ(buf.row_text(0), " Overview \u2502 ");
}

TEST(Clear, BlanksAndUnstyles) {
  Buffer buf(Rect{0, 0, 4, 1});
  buf.set_string(0, 0, "abcd", Style().fg(Color::Red).bold());
  Clear().render(Rect{1, 0, 2, 1}, buf);
  EXPECT_EQ(buf.row_text(0), "a  d");
  // A cleared cell equals a default Cell, style included.
  EXPECT_EQ(buf.at(1, 0), Cell());
  EXPECT_EQ(buf.at(3, 0).fg, Color::Red);
}

}  // namespace
}  // namespace brv::tui
