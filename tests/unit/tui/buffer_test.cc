/*
 * Checks Buffer's cell grid. set_stringn writes graphemes left to right and returns the column
 * after the last one written, and a wide grapheme takes a cell plus a continuation cell and is
 * never split or left half. Marks join the grapheme before them, styles are layered onto the
 * cell's existing style, and diff lists changed cells in row order while skipping continuation
 * cells. Writes and styles outside the buffer's area are ignored.
 */
#include "tui/buffer.h"

#include <gtest/gtest.h>

namespace brv::tui {
namespace {

// Blank buffers start at origin 0,0, so cell coordinates and area coordinates match.
Buffer blank(std::uint16_t width, std::uint16_t height = 1) { return Buffer(Rect{0, 0, width, height}); }

TEST(Buffer, WritesStopAtTheRightEdgeAndWideGraphemesStayWhole) {
  struct Case {
    const char* name;
    std::uint16_t x;
    std::string text;
    std::size_t max_width;
    std::string row;
    std::uint16_t next;
  };
  // A wide grapheme at column 5 has only one column left, so it is dropped and the returned column
  // stays 5; in the control case ESC is removed while the rest of the sequence is written as plain
  // text.
  const std::vector<Case> cases = {
      {"fits", 1, "ab", 10, " ab   ", 3},
      {"cut at the edge", 4, "abcd", 10, "    ab", 6},
      {"cut at max width", 0, "abcd", 2, "ab    ", 2},
      {"wide grapheme", 0, "\u754c\u754c", 10, "\u754c\u754c  ", 4},
      {"wide grapheme that does not fit is left out", 5, "\u754c", 10, "      ", 5},
      {"wide grapheme cut by max width", 0, "a\u754c", 2, "a     ", 1},
      {"start beyond the edge", 9, "a", 10, "      ", 9},
      {"controls never reach a cell", 0, "a\x1b[2Jb", 10, "a[2Jb ", 5},
  };
  for (const auto& c : cases) {
    // A fresh six-column row for each case, so next and row are checked against a known blank
    // start.
    Buffer buf = blank(6);
    EXPECT_EQ(buf.set_stringn(c.x, 0, c.text, c.max_width, Style()), c.next) << c.name;
    EXPECT_EQ(buf.row_text(0), c.row) << c.name;
  }
}

TEST(Buffer, OverwritingHalfOfAWideGraphemeBlanksTheOtherHalf) {
  struct Case {
    const char* name;
    std::uint16_t x;
    std::string text;
    std::string row;
  };
  // The row starts as "界界" followed by two blanks.
  const std::vector<Case> cases = {
      {"narrow over the first half", 0, "a", "a \u754c  "},
      {"narrow over the second half", 1, "a", " a\u754c  "},
      {"wide straddling two wide graphemes", 1, "\u6587", " \u6587   "},
      {"wide over the same place", 2, "\u6587", "\u754c\u6587  "},
  };
  for (const auto& c : cases) {
    Buffer buf = blank(6);
    buf.set_string(0, 0, "\u754c\u754c", Style());
    // For a wide grapheme at column 1, the write overwrites the continuation of the first wide
    // grapheme and the first half of the second, so both lose their other half to a blank.
    buf.set_string(c.x, 0, c.text, Style());
    EXPECT_EQ(buf.row_text(0), c.row) << c.name;
    // Every wide grapheme is followed by its continuation, and only then.
    for (std::uint16_t x = 0; x < 6; ++x) {
      // A cell is a continuation exactly when the cell to its left has width 2.
      const bool after_wide = x > 0 && buf.at(x - 1, 0).width() == 2;
      EXPECT_EQ(buf.at(x, 0).is_continuation(), after_wide) << c.name << " at " << x;
    }
  }
}

TEST(Buffer, MarksJoinTheGraphemeBeforeThem) {
  Buffer buf = blank(4);
  buf.set_string(0, 0, "\u754c", Style());
  buf.set_string(2, 0, "e", Style());
  // A mark at the start of a write has nothing of that write to join: dropped.
  buf.set_string(3, 0, "\u0301", Style());
  EXPECT_EQ(buf.row_text(0), "\u754ce ");
  // Both marks after the base join that one cell's symbol.
  buf.set_string(0, 0, "a\u0300\u0301", Style());
  EXPECT_EQ(buf.at(0, 0).symbol(), "a\u0300\u0301");
}

TEST(Buffer, StylesAreLaidOverTheCell) {
  Buffer buf = blank(3);
  // Cell 2 is never written by set_string, so it keeps all three parts of this first style.
  buf.set_style(Rect{0, 0, 3, 1}, Style().fg(Color::Red).bg(Color::Blue).bold());
  // set_string lays its style over the existing one: fg is replaced, bg stays because it is not
  // set, bold is removed and dim added, leaving Dim alone.
  buf.set_string(0, 0, "ab", Style().fg(Color::Green).remove_modifier(Modifier::Bold).dim());
  const Cell& a = buf.at(0, 0);
  EXPECT_EQ(a.fg, Color::Green);
  EXPECT_EQ(a.bg, Color::Blue);
  EXPECT_EQ(a.modifier, Modifier::Dim);
  const Cell& c = buf.at(2, 0);
  EXPECT_EQ(c.fg, Color::Red);
  EXPECT_EQ(c.modifier, Modifier::Bold);
  // Reset colours, modifiers kept: how a colourless frame is made.
  buf.set_style(buf.area(), Style().fg(Color::Reset).bg(Color::Reset));
  EXPECT_EQ(buf.at(2, 0).fg, Color::Reset);
  EXPECT_EQ(buf.at(2, 0).bg, Color::Reset);
  EXPECT_EQ(buf.at(2, 0).modifier, Modifier::Bold);
}

TEST(Buffer, ClearBlanksAndUnstylesAndMendsCutWideGraphemes) {
  Buffer buf = blank(6, 2);
  buf.set_string(0, 0, "\u754c\u754c\u754c", Style().fg(Color::Red));
  buf.set_string(0, 1, "abcdef", Style().bold());
  // Columns 1 to 3 are cleared; this cuts the first wide grapheme at 0-1, so its remaining half at
  // column 0 is blanked too, while the one at 4-5 is whole and stays.
  buf.clear(Rect{1, 0, 3, 2});
  EXPECT_EQ(buf.lines(), (std::vector<std::string>{"    \u754c", "a   ef"}));
  EXPECT_EQ(buf.at(2, 1).modifier, Modifier::None);
  EXPECT_EQ(buf.at(4, 1).modifier, Modifier::Bold);
  EXPECT_EQ(buf.at(0, 0).fg, Color::Red);  // the mended half keeps its look
}

TEST(Buffer, DiffListsChangedCellsWithoutContinuations) {
  Buffer before = blank(5, 2);
  Buffer after = blank(5, 2);
  after.set_string(1, 0, "\u754cx", Style());
  after.set_string(4, 1, "y", Style().fg(Color::Red));
  // The wide grapheme covers columns 1-2 but only column 1 is listed; x at 3 and the red y at
  // (4,1) follow, giving three updates in row order.
  const auto updates = before.diff(after);
  ASSERT_EQ(updates.size(), 3u);
  EXPECT_EQ(updates[0].x, 1);
  EXPECT_EQ(updates[0].cell->symbol(), "\u754c");
  EXPECT_EQ(updates[1].x, 3);
  EXPECT_EQ(updates[1].cell->symbol(), "x");
  EXPECT_EQ(updates[2].x, 4);
  EXPECT_EQ(updates[2].y, 1);
  EXPECT_TRUE(after.diff(after).empty());
  // A style change alone is a change.
  Buffer restyled = after;
  restyled.set_style(Rect{0, 0, 1, 1}, Style().bold());
  EXPECT_EQ(after.diff(restyled).size(), 1u);
}

TEST(Buffer, SymbolsWithControlsAreNotWritten) {
  Buffer buf = blank(3);
  // A symbol with a control anywhere in it, whether ESC or a C1 control after a letter, leaves its
  // cell untouched, while the box-drawing symbol is written.
  buf.set_symbol(0, 0, "\x1b", 1, Style());
  buf.set_symbol(1, 0, "a\u0085", 1, Style());
  buf.set_symbol(2, 0, "\u2500", 1, Style());
  EXPECT_EQ(buf.row_text(0), "  \u2500");
}

TEST(Buffer, WritesOutsideTheAreaAreIgnored) {
  // The area starts at x=2, y=1 and coordinates are absolute, so row 1 covers columns 2 to 4.
  Buffer buf(Rect{2, 1, 3, 1});
  // Column 0 is left of the area, so nothing is written and the returned column is 0.
  EXPECT_EQ(buf.set_string(0, 1, "abc", Style()), 0);
  // Row 0 lies above the area, so this write is ignored.
  buf.set_string(2, 0, "abc", Style());
  // The style rect is clipped to the area rather than rejected.
  buf.set_style(Rect{0, 0, 100, 100}, Style().bold());
  // Only abc fits before the right edge at column 4.
  buf.set_string(2, 1, "abcdef", Style());
  EXPECT_EQ(buf.row_text(1), "abc");
  EXPECT_EQ(buf.at(4, 1).modifier, Modifier::Bold);
}

}  // namespace
}  // namespace brv::tui
