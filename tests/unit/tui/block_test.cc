/*
 * Renders Block borders and titles into a Buffer and compares the resulting rows. It covers corner
 * and edge glyphs from the chosen border set, titles laid onto the top or bottom edge and cut
 * before the corner, and the placement of several titles on one edge. It also checks how borders
 * and a title shrink the area that inner returns.
 */
#include "tui/block.h"

#include <gtest/gtest.h>

namespace brv::tui {
namespace {

TEST(Block, DrawsBordersAndTitles) {
  struct Case {
    const char* name;
    Block block;
    Rect area;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"rounded with top and bottom titles",
       Block::bordered().border_set(kRoundedBorder).title(Line(" T ")).title_bottom(Line(" k ")),
       Rect{0, 0, 8, 3},
       {"\u256d T \u2500\u2500\u2500\u256e", "\u2502      \u2502", "\u2570 k \u2500\u2500\u2500\u256f"}},
      {"title cut before the corner", Block::bordered().title(Line("abcdefgh")), Rect{0, 0, 6, 2},
       {"\u250cabcd\u2510", "\u2514\u2500\u2500\u2500\u2500\u2518"}},
      {"right and centred titles",
       Block::bordered().title(Line("R").aligned(Alignment::Right)).title(Line("C").centered()),
       Rect{0, 0, 9, 2},
       {"\u250c\u2500\u2500\u2500C\u2500\u2500R\u2510", "\u2514\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2518"}},
      {"two left titles apart by a space", Block::bordered().title(Line("a")).title(Line("b")), Rect{0, 0, 6, 2},
       {"\u250ca\u2500b\u2500\u2510", "\u2514\u2500\u2500\u2500\u2500\u2518"}},
      {"only a top border", Block().borders(Borders::Top), Rect{0, 0, 3, 2}, {"\u2500\u2500\u2500", "   "}},
      {"double set", Block::bordered().border_set(kDoubleBorder), Rect{0, 0, 3, 3},
       {"\u2554\u2550\u2557", "\u2551 \u2551", "\u255a\u2550\u255d"}},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh buffer the size of its area, so nothing from an earlier case shows.
    Buffer buf(c.area);
    c.block.render(c.area, buf);
    EXPECT_EQ(buf.lines(), c.lines) << c.name;
  }
}

TEST(Block, TitleStyleLiesUnderTheTitlesOwnStyles) {
  Buffer buf(Rect{0, 0, 8, 2});
  // Cell 0 is a corner with the border style only; cell 1 is span a, with the title style's bold
  // over the border's cyan; cell 2 is span b, whose own style removes bold and sets red, so span
  // styles are applied after the title style.
  Block::bordered()
      .border_style(Style().fg(Color::Cyan))
      .title_style(Style().bold())
      .title(Line{Span("a"), Span("b", Style().remove_modifier(Modifier::Bold).fg(Color::Red))})
      .render(buf.area(), buf);
  EXPECT_EQ(buf.at(0, 0).modifier, Modifier::None);  // the corner is no title
  EXPECT_EQ(buf.at(1, 0).modifier, Modifier::Bold);
  EXPECT_EQ(buf.at(1, 0).fg, Color::Cyan);  // border colour shows through
  EXPECT_EQ(buf.at(2, 0).modifier, Modifier::None);
  EXPECT_EQ(buf.at(2, 0).fg, Color::Red);
  EXPECT_EQ(buf.at(3, 0).modifier, Modifier::None);
}

TEST(Block, Inner) {
  // Borders take one cell from each side: x and y grow by 1, width 10 becomes 8 and height 5
  // becomes 3.
  EXPECT_EQ(Block::bordered().inner(Rect{2, 3, 10, 5}), (Rect{3, 4, 8, 3}));
  EXPECT_EQ(Block().inner(Rect{2, 3, 10, 5}), (Rect{2, 3, 10, 5}));
  // Without borders, a title still takes the top row.
  EXPECT_EQ(Block().title(Line("t")).inner(Rect{2, 3, 10, 5}), (Rect{2, 4, 10, 4}));
  // A 1x1 area gives a zero-sized inner rect whose origin still moves by one.
  EXPECT_EQ(Block::bordered().inner(Rect{0, 0, 1, 1}), (Rect{1, 1, 0, 0}));
}

}  // namespace
}  // namespace brv::tui
