/*
 * Checks the bytes encode_updates emits for the cell changes Buffer::diff finds. A cursor move is
 * written only where a cell does not follow right after the previous one, SGR codes cover only
 * what differs from the cell written before, and a styled run ends with a reset. Each case paints
 * onto a blank buffer and compares it with another blank one.
 */
#include "tui/ansi.h"

#include <gtest/gtest.h>

#include <functional>

namespace brv::tui {
namespace {

// The bytes that turn a blank 6x2 screen into what `paint` draws.
std::string bytes_for(const std::function<void(Buffer&)>& paint) {
  // Both buffers start blank, so the diff holds exactly the cells that paint touched.
  Buffer before(Rect{0, 0, 6, 2});
  Buffer after(Rect{0, 0, 6, 2});
  paint(after);
  return encode_updates(before.diff(after));
}

TEST(Ansi, MinimalBytesForSmallChanges) {
  struct Case {
    const char* name;
    std::function<void(Buffer&)> paint;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](Buffer&) {}, ""},
      {"one plain cell", [](Buffer& b) { b.set_string(2, 1, "x", Style()); }, "\x1b[2;3Hx"},
      {"a styled run moves the cursor once and ends with a reset",
       [](Buffer& b) { b.set_string(1, 0, "ab", Style().fg(Color::Red).bold()); }, "\x1b[1;2H\x1b[1;31mab\x1b[0m"},
      {"only what differs from the cell before is changed",
       [](Buffer& b) {
         // Trace: cell (0,0) sets bold and red; cell (1,0) only turns bold off with 22 since red
         // stays; cell (0,1) does not follow on, so the cursor moves to 2;1 and red is ended with
         // 39 alone.
         b.set_string(0, 0, "a", Style().fg(Color::Red).bold());
         b.set_string(1, 0, "b", Style().fg(Color::Red));
         b.set_string(0, 1, "c", Style());
       },
       "\x1b[1;1H\x1b[1;31ma\x1b[22mb\x1b[2;1H\x1b[39mc"},
      {"ending bold keeps dim", 
       [](Buffer& b) {
         // 22 turns off both bold and dim, so dim has to be set again in the same sequence for the
         // second cell.
         b.set_string(0, 0, "a", Style().bold().dim());
         b.set_string(1, 0, "b", Style().dim());
       },
       "\x1b[1;1H\x1b[1;2ma\x1b[22;2mb\x1b[0m"},
      {"bright colours and backgrounds",
       [](Buffer& b) { b.set_string(0, 0, "a", Style().fg(Color::LightCyan).bg(Color::DarkGray)); },
       "\x1b[1;1H\x1b[96;100ma\x1b[0m"},
      {"underline and its colour",
       [](Buffer& b) { b.set_string(0, 0, "a", Style().add_modifier(Modifier::Underlined).underline_color(Color::Red)); },
       "\x1b[1;1H\x1b[4;58;5;1ma\x1b[0m"},
      {"a wide grapheme covers two columns", [](Buffer& b) { b.set_string(0, 0, "\u754cx", Style()); },
       "\x1b[1;1H\u754cx"},
      {"a gap moves the cursor again",
       [](Buffer& b) {
         // Cells 1 and 2 are unchanged and not written, so b at column 3 needs a new cursor move
         // to 1;4 (rows and columns are 1-based).
         b.set_string(0, 0, "a", Style());
         b.set_string(3, 0, "b", Style());
       },
       "\x1b[1;1Ha\x1b[1;4Hb"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bytes_for(c.paint), c.bytes) << c.name;
  }
}

// The third cell goes from c on blue to blank and is written as a plain space at row 1 column 3,
// with no style sequence before it.
TEST(Ansi, BlankingACellWritesASpace) {
  Buffer before(Rect{0, 0, 3, 1});
  before.set_string(0, 0, "abc", Style().bg(Color::Blue));
  Buffer after(Rect{0, 0, 3, 1});
  after.set_string(0, 0, "ab", Style().bg(Color::Blue));
  EXPECT_EQ(encode_updates(before.diff(after)), "\x1b[1;3H ");
}

}  // namespace
}  // namespace brv::tui
