/*
 * Checks graphemes(), which splits UTF-8 text into clusters with their display widths, and the
 * helpers that build on it. Controls, bidi overrides and the ESC byte are dropped while the rest
 * of an escape sequence stays as visible text. Invalid bytes become the replacement character, and
 * display_width sums the cluster widths.
 */
#include "tui/graphemes.h"

#include <gtest/gtest.h>

namespace brv::tui {
namespace {

struct GraphemeCase {
  const char* name;
  std::string text;
  std::vector<Grapheme> expected;
};

TEST(Graphemes, ClustersAndWidths) {
  // A dropped control is invisible to clustering, so a mark after it still joins the base before
  // it; a mark with no base becomes its own cluster of width 0.
  const std::vector<GraphemeCase> cases = {
      {"ascii", "ab", {{"a", 1}, {"b", 1}}},
      {"cjk is wide", "\u754c1", {{"\u754c", 2}, {"1", 1}}},
      {"combining mark joins its base", "e\u0301x", {{"e\u0301", 1}, {"x", 1}}},
      {"emoji is wide", "\U0001F600", {{"\U0001F600", 2}}},
      {"emoji zwj sequence is one cluster",
       "\U0001F468\u200D\U0001F469",
       {{"\U0001F468\u200D\U0001F469", 2}}},
      {"text-style heart asked for emoji form is wide", "\u2764\uFE0F", {{"\u2764\uFE0F", 2}}},
      {"flag is one wide cluster", "\U0001F1E9\U0001F1EA", {{"\U0001F1E9\U0001F1EA", 2}}},
      {"full-width form is wide", "\uFF21", {{"\uFF21", 2}}},
      {"escape sequences lose their ESC", "\x1b[31mA", {{"[", 1}, {"3", 1}, {"1", 1}, {"m", 1}, {"A", 1}}},
      {"C0, DEL and C1 controls are dropped", "a\t\r\n\x7f\u0085b", {{"a", 1}, {"b", 1}}},
      {"bidi override is dropped", "a\u202Eb", {{"a", 1}, {"b", 1}}},
      {"invalid bytes become U+FFFD", "a\xff", {{"a", 1}, {"\uFFFD", 1}}},
      {"mark after a dropped control still joins", "a\x01\u0301", {{"a\u0301", 1}}},
      {"leading mark has no base", "\u0301a", {{"\u0301", 0}, {"a", 1}}},
      {"hangul jamo make one wide syllable", "\u1100\u1161", {{"\u1100\u1161", 2}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(graphemes(c.text), c.expected) << c.name;
  }
}

TEST(Graphemes, DisplayWidth) {
  EXPECT_EQ(display_width(""), 0u);
  EXPECT_EQ(display_width("abc"), 3u);
  EXPECT_EQ(display_width("\u4e2d\u6587ok"), 6u);
  EXPECT_EQ(display_width("\u2500\u2500"), 2u);  // box drawing is narrow
  // ESC is dropped, so the three remaining characters count one column each.
  EXPECT_EQ(display_width("\x1b[0m"), 3u);
}

TEST(Graphemes, BreakSpaces) {
  // Plain and ideographic spaces count as break spaces; the no-break space, a letter and a cluster
  // with a mark do not.
  EXPECT_TRUE(is_break_space(" "));
  EXPECT_TRUE(is_break_space("\u3000"));   // ideographic space
  EXPECT_FALSE(is_break_space("\u00A0"));  // no-break space
  EXPECT_FALSE(is_break_space("a"));
  EXPECT_FALSE(is_break_space("e\u0301"));
}

}  // namespace
}  // namespace brv::tui
