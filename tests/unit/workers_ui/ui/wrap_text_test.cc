/*
 * Checks that wrap_text_lines breaks text at white space into lines no wider than a byte width,
 * both through a table of cases and by pulling lines one at a time. The wrapped helper collects
 * every line, expects each to hold one span with default style on both the line and the span, and
 * returns the plain text so cases compare as strings.
 */
#include "workers_ui/ui/wrap_text.h"

#include <gtest/gtest.h>

namespace brv::workers_ui::ui {
namespace {

std::vector<std::string> wrapped(std::string_view text, std::size_t width) {
  std::vector<std::string> out;
  for (const auto& line : wrap_text_lines(text, width).collect()) {
    EXPECT_EQ(line.spans.size(), 1u);
    EXPECT_EQ(line.style, tui::Style());
    EXPECT_EQ(line.spans[0].style, tui::Style());
    out.push_back(line.plain());
  }
  return out;
}

TEST(WrapTextLines, Cases) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t width;
    std::vector<std::string> lines;
  };
  // In "a b c" at width 3, "a b" fills three bytes and adding " c" would reach five, so "c" starts
  // a new line; in "éé a" at width 4 each é is two bytes, so "a" cannot join.
  const std::vector<Case> cases = {
      {"three letters at width 3", "a b c", 3, {"a b", "c"}},
      {"three letters at width 5", "a b c", 5, {"a b c"}},
      {"crlf separates lines", "one\r\ntwo", 20, {"one", "two"}},
      {"two line feeds leave an empty line", "one\n\ntwo", 20, {"one", "", "two"}},
      {"a final line feed adds nothing", "one\n", 20, {"one"}},
      {"a lone line feed is one empty line", "\n", 20, {""}},
      {"spaces only", "   ", 20, {}},
      {"white space only among lines", "a\n \t\u3000\nb", 20, {"a", "b"}},
      {"empty text", "", 20, {}},
      {"long word stays whole", "abcdefghij", 4, {"abcdefghij"}},
      {"width zero: one word per line", "a b", 0, {"a", "b"}},
      {"bytes, not characters", "\u00e9\u00e9 a", 4, {"\u00e9\u00e9", "a"}},
      {"runs of white space count once", "  a \u00a0\u2028 b  ", 3, {"a b"}},
      {"unicode spaces separate", "a\u3000b\u2029c", 1, {"a", "b", "c"}},
      {"trigger question", "Trigger sync \"nightly-orders\"?", 14, {"Trigger sync", "\"nightly-orders\"?"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wrapped(c.text, c.width), c.lines) << c.name;
  }
}

// Width 1 forces every word onto its own line, so the three calls each return one word.
TEST(WrapTextLines, HandsOutLinesOneByOne) {
  auto lines = wrap_text_lines("a b\nc", 1);
  EXPECT_EQ(lines.next()->plain(), "a");
  EXPECT_EQ(lines.next()->plain(), "b");
  EXPECT_EQ(lines.next()->plain(), "c");
  // After the last line, next() keeps returning an empty value rather than failing.
  EXPECT_FALSE(lines.next());
  EXPECT_FALSE(lines.next());
}

}  // namespace
}  // namespace brv::workers_ui::ui
