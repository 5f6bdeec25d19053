#include "text/white_space.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <string>

#include "text/utf8.h"

namespace brv::text {
namespace {

std::string utf8(char32_t c) {
  std::string out;
  append_utf8(out, c);
  return out;
}

// The table against the Unicode library's White_Space property, for every
// code point, alone and between other characters.
TEST(WhiteSpaceTest, MatchesTheUnicodePropertyEverywhere) {
  int white = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const bool expected = u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
    ASSERT_EQ(is_white_space(c), expected) << std::hex << static_cast<unsigned>(c);
    const std::string form = utf8(c);
    const std::size_t length = expected ? form.size() : 0;
    ASSERT_EQ(leading_white_space_length(form + "x\xE2\x82\xAC"), length) << std::hex << static_cast<unsigned>(c);
    ASSERT_EQ(trailing_white_space_length("\xE2\x82\xAC" + form), length) << std::hex << static_cast<unsigned>(c);
    white += expected;
  }
  EXPECT_EQ(white, 25);
}

TEST(WhiteSpaceTest, IllFormedAndPartialText) {
  struct Case {
    std::string text;
    std::size_t leading;
    std::size_t trailing;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"\x85", 0, 0},              // NEL's second byte alone
      {"\xA0", 0, 0},              // NBSP's second byte alone
      {"\xE2\x80", 0, 0},          // a truncated U+2000
      {"\x80\x80", 0, 0},          // U+2000 without its lead byte
      {"\xC2\x85\xC2\xA0", 2, 2},  // NEL then NBSP
      {"\xE3\x80\x80 ", 3, 1},     // ideographic space, space
      {"\xE2\x80\x8B", 0, 0},      // zero width space is not white space
      {"\xF0\xE2\x80\x80", 0, 3},  // a broken lead byte, then U+2000
  };
  for (const Case& c : cases) {
    EXPECT_EQ(leading_white_space_length(c.text), c.leading) << ::testing::PrintToString(c.text);
    EXPECT_EQ(trailing_white_space_length(c.text), c.trailing) << ::testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace brv::text
