/*
 * Checks LogLines, which splits text into lines at LF and drops a CR only when an LF follows it.
 * Each line is cut into pieces of at most width bytes without splitting a UTF-8 sequence, and
 * width 0 turns cutting off. Pieces are read back by index after update.
 */
#include "tui/log_lines.h"

#include <gtest/gtest.h>

namespace brv::tui {
namespace {

// Builds a string from each piece so cases compare by value.
std::vector<std::string> cut(std::string_view text, std::size_t width) {
  LogLines lines;
  lines.update(text, width);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < lines.size(); ++i) out.emplace_back(lines.line(i));
  return out;
}

TEST(LogLinesTest, SplitsAndCuts) {
  const std::string euro = "\u20ac";  // three bytes
  struct Case {
    const char* name;
    std::string text;
    std::size_t width;
    std::vector<std::string> lines;
  };
  // Trace for width 7 with four three-byte characters: two fit in 6 bytes and a third would make
  // 9, so each piece holds two. A truncated sequence stays together, while stray continuation
  // bytes are cut two at a time like plain bytes.
  const std::vector<Case> cases = {
      {"empty", "", 10, {}},
      {"one feed", "\n", 10, {""}},
      {"CR LF, final LF", "a\r\nb\n", 10, {"a", "b"}},
      {"CR without LF stays", "a\rb", 10, {"a\rb"}},
      {"last line without LF", "a\nb", 10, {"a", "b"}},
      {"exact width", "abcde", 5, {"abcde"}},
      {"ASCII pieces", std::string(25, 'x'), 10, {std::string(10, 'x'), std::string(10, 'x'), std::string(5, 'x')}},
      {"width 0 keeps lines whole", std::string(25, 'x'), 0, {std::string(25, 'x')}},
      {"three-byte characters", euro + euro + euro + euro, 7, {euro + euro, euro + euro}},
      {"a character wider than the width", euro + "ab", 2, {euro, "ab"}},
      {"truncated sequence", "ab\xe2\x82", 3, {"ab", "\xe2\x82"}},
      {"stray continuation bytes", "\x82\x82\x82", 2, {"\x82\x82", "\x82"}},
  };
  for (const auto& c : cases) EXPECT_EQ(cut(c.text, c.width), c.lines) << c.name;
}

TEST(LogLinesTest, FollowsTheTextAndWidth) {
  LogLines lines;
  lines.update("abcdef", 3);
  ASSERT_EQ(lines.size(), 2u);
  // The same text at a narrower width is cut again: 6 bytes at width 2 give 3 pieces.
  lines.update("abcdef", 2);
  EXPECT_EQ(lines.size(), 3u);
  // A changed text is read again too, so the new trailing g forms a fourth piece.
  lines.update("abcdefg", 2);
  EXPECT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines.line(3), "g");
  // A copy holds its own text: short texts live inside the object.
  LogLines copy = lines;
  lines.update("zz", 2);
  // The copy still shows its old first piece after the original is updated.
  EXPECT_EQ(copy.line(0), "ab");
  EXPECT_EQ(lines.line(0), "zz");
}

}  // namespace
}  // namespace brv::tui
