/*
 * Checks Paragraph rendering: greedy word wrapping that splits words longer than the width,
 * optional trimming of leading indentation, and alignment per line. It also covers scrolling
 * counted in wrapped display rows, styles layered from paragraph to text to line to span, and
 * drawing inside a Block's inner area.
 */
#include "tui/paragraph.h"

#include <gtest/gtest.h>

namespace brv::tui {
namespace {

// Renders into a fresh buffer so each result depends only on the paragraph.
std::vector<std::string> draw(const Paragraph& p, std::uint16_t width, std::uint16_t height) {
  Buffer buf(Rect{0, 0, width, height});
  p.render(buf.area(), buf);
  return buf.lines();
}

TEST(Paragraph, WrapsAtWordBoundaries) {
  struct Case {
    const char* name;
    std::string text;
    std::uint16_t width;
    bool trim;
    std::vector<std::string> lines;  // of a 4-row area
  };
  // In the long-word case, cdefgh does not fit after ab, so it starts a new row and is then split
  // at 4. In the inner-spaces case, spaces between words on one row stay, while those at a break
  // are dropped.
  const std::vector<Case> cases = {
      {"two words", "hello world", 5, false, {"hello", "world", "     ", "     "}},
      {"greedy", "a b c d", 3, false, {"a b", "c d", "   ", "   "}},
      {"indentation kept", "  indented text", 10, false, {"  indented", "text      ", "          ", "          "}},
      {"indentation trimmed", "  indented text", 10, true, {"indented  ", "text      ", "          ", "          "}},
      {"long word split", "abcdefghij", 4, false, {"abcd", "efgh", "ij  ", "    "}},
      {"long word moves to its own row", "ab cdefgh", 4, false, {"ab  ", "cdef", "gh  ", "    "}},
      {"inner spaces kept, break spaces dropped", "a  b   c", 4, false, {"a  b", "c   ", "    ", "    "}},
      {"empty line kept", "a\n\nb", 3, false, {"a  ", "   ", "b  ", "   "}},
      {"wide graphemes", "\u754c\u754c\u754c", 5, false, {"\u754c\u754c ", "\u754c   ", "     ", "     "}},
      {"no-break space holds words together", "ab\u00A0cd ef", 5, false,
       {"ab\u00A0cd", "ef   ", "     ", "     "}},
  };
  for (const auto& c : cases) {
    // Wrap{trim} chooses whether leading indentation is removed.
    EXPECT_EQ(draw(Paragraph(Text(c.text)).wrap(Wrap{c.trim}), c.width, 4), c.lines) << c.name;
  }
}

TEST(Paragraph, WithoutWrapLinesAreCut) {
  // Without wrap each line is cut at the width; the wide grapheme does not fit in the one column
  // left after x, so that cell stays blank.
  EXPECT_EQ(draw(Paragraph(Text("abcdef\nx\u754c")), 2, 2), (std::vector<std::string>{"ab", "x "}));
}

TEST(Paragraph, AlignsEachLine) {
  Text text{Line("ab"), Line("c").aligned(Alignment::Right), Line("d").aligned(Alignment::Left)};
  // Lines with their own alignment keep it; only the first line takes the paragraph's centring.
  EXPECT_EQ(draw(Paragraph(text).alignment(Alignment::Center), 6, 3),
            (std::vector<std::string>{"  ab  ", "     c", "d     "}));
  // Odd space: the extra column goes to the right.
  EXPECT_EQ(draw(Paragraph(Text("ab")).alignment(Alignment::Center), 5, 1), (std::vector<std::string>{" ab  "}));
}

TEST(Paragraph, ScrollCountsDisplayLinesAfterWrapping) {
  // Wrapped at width 2, the first line becomes three rows, aa, bb and cc, so scroll 2 starts at
  // cc.
  EXPECT_EQ(draw(Paragraph(Text("aa bb cc\ndd")).wrap(Wrap{}).scroll(2), 2, 3),
            (std::vector<std::string>{"cc", "dd", "  "}));
  // Scrolling past the last row leaves the area blank.
  EXPECT_EQ(draw(Paragraph(Text("a\nb")).scroll(9), 2, 2), (std::vector<std::string>{"  ", "  "}));
}

TEST(Paragraph, StylesNest) {
  // Layers from outside in: the paragraph style gives green, the text style a blue background, the
  // line style bold, and b's span style red.
  Text text{Line{Span("a"), Span("b", Style().fg(Color::Red))}.styled(Style().bold())};
  text.style = Style().bg(Color::Blue);
  Buffer buf(Rect{0, 0, 3, 1});
  Paragraph(text).style(Style().fg(Color::Green)).render(buf.area(), buf);
  EXPECT_EQ(buf.at(0, 0).fg, Color::Green);
  EXPECT_EQ(buf.at(0, 0).bg, Color::Blue);
  EXPECT_EQ(buf.at(0, 0).modifier, Modifier::Bold);
  EXPECT_EQ(buf.at(1, 0).fg, Color::Red);
  EXPECT_EQ(buf.at(2, 0).fg, Color::Green);  // paragraph style covers the whole area
  // The text's background reaches only the cells the text covers.
  EXPECT_EQ(buf.at(2, 0).bg, Color::Reset);
}

TEST(Paragraph, InsideABlock) {
  // The borders take the outer ring, so wrapping happens at the 5-column inner width.
  EXPECT_EQ(draw(Paragraph(Text("hello there")).block(Block::bordered()).wrap(Wrap{}), 7, 4),
            (std::vector<std::string>{"\u250c\u2500\u2500\u2500\u2500\u2500\u2510", "\u2502hello\u2502",
                                      "\u2502there\u2502", "\u2514\u2500\u2500\u2500\u2500\u2500\u2518"}));
}

}  // namespace
}  // namespace brv::tui
