#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace brv::text {
namespace {

constexpr std::string_view kFffd = "\xEF\xBF\xBD";

TEST(Utf8Decode, TableOfSequences) {
  struct Case {
    std::string_view bytes;
    Utf8Status status;
    std::size_t length;
    char32_t code_point;  // when Ok
  };
  const Case cases[] = {
      {"", Utf8Status::Truncated, 0, 0},
      {"A", Utf8Status::Ok, 1, U'A'},
      {std::string_view("\0", 1), Utf8Status::Ok, 1, 0},
      {"\x7F", Utf8Status::Ok, 1, 0x7F},
      {"\xC2\x80", Utf8Status::Ok, 2, 0x80},
      {"\xC3\xA9z", Utf8Status::Ok, 2, U'é'},
      {"\xDF\xBF", Utf8Status::Ok, 2, 0x7FF},
      {"\xE0\xA0\x80", Utf8Status::Ok, 3, 0x800},
      {"\xE2\x82\xAC", Utf8Status::Ok, 3, U'€'},
      {"\xED\x9F\xBF", Utf8Status::Ok, 3, 0xD7FF},
      {"\xEE\x80\x80", Utf8Status::Ok, 3, 0xE000},
      {"\xEF\xBF\xBF", Utf8Status::Ok, 3, 0xFFFF},
      {"\xF0\x90\x80\x80", Utf8Status::Ok, 4, 0x10000},
      {"\xF0\x9F\x98\x80", Utf8Status::Ok, 4, U'😀'},
      {"\xF4\x8F\xBF\xBF", Utf8Status::Ok, 4, 0x10FFFF},
      // Truncated: a well-formed start that the input cuts short.
      {"\xC3", Utf8Status::Truncated, 1, 0},
      {"\xE2\x82", Utf8Status::Truncated, 2, 0},
      {"\xF0\x9F\x98", Utf8Status::Truncated, 3, 0},
      // A bad first byte: stray continuation, overlong leads, past U+10FFFF.
      {"\x80", Utf8Status::Invalid, 0, 0},
      {"\xBF\x80", Utf8Status::Invalid, 0, 0},
      {"\xC0\xAF", Utf8Status::Invalid, 0, 0},
      {"\xC1\xBF", Utf8Status::Invalid, 0, 0},
      {"\xF5\x80\x80\x80", Utf8Status::Invalid, 0, 0},
      {"\xF8\x88\x80\x80\x80", Utf8Status::Invalid, 0, 0},
      {"\xFF", Utf8Status::Invalid, 0, 0},
      // A later byte that cannot continue: length is the well-formed start.
      {"\xC3(", Utf8Status::Invalid, 1, 0},
      {"\xE0\x80\x80", Utf8Status::Invalid, 1, 0},      // overlong
      {"\xE0\x9F\xBF", Utf8Status::Invalid, 1, 0},      // overlong
      {"\xED\xA0\x80", Utf8Status::Invalid, 1, 0},      // surrogate
      {"\xED\xBF\xBF", Utf8Status::Invalid, 1, 0},      // surrogate
      {"\xF0\x8F\xBF\xBF", Utf8Status::Invalid, 1, 0},  // overlong
      {"\xF4\x90\x80\x80", Utf8Status::Invalid, 1, 0},  // past U+10FFFF
      {"\xE2\x82(", Utf8Status::Invalid, 2, 0},
      {"\xF0\x9F\x98(", Utf8Status::Invalid, 3, 0},
      {"\xF0\x9F\xC3\xA9", Utf8Status::Invalid, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    const Utf8Sequence got = decode_utf8(c.bytes);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.length, c.length);
    if (c.status == Utf8Status::Ok) {
      EXPECT_EQ(got.code_point, c.code_point);
    }
  }
}

TEST(Utf8Decode, EncodeRoundTripsEveryBoundary) {
  for (char32_t cp : {0x0u, 0x41u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFDu, 0xFFFFu, 0x10000u,
                      0x1F600u, 0x10FFFFu}) {
    std::string bytes;
    append_utf8(bytes, cp);
    SCOPED_TRACE(static_cast<std::uint32_t>(cp));
    EXPECT_EQ(bytes.size(), cp < 0x80 ? 1u : cp < 0x800 ? 2u : cp < 0x10000 ? 3u : 4u);
    EXPECT_TRUE(is_valid_utf8(bytes));
    const Utf8Sequence back = decode_utf8(bytes);
    EXPECT_EQ(back.status, Utf8Status::Ok);
    EXPECT_EQ(back.code_point, cp);
    EXPECT_EQ(back.length, bytes.size());
  }
  std::string euro = "x";
  append_utf8(euro, U'€');
  EXPECT_EQ(euro, "x\xE2\x82\xAC");
}

TEST(Utf8Valid, AcceptsWellFormedTextOnly) {
  EXPECT_TRUE(is_valid_utf8(""));
  EXPECT_TRUE(is_valid_utf8("plain"));
  EXPECT_TRUE(is_valid_utf8("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"));
  EXPECT_FALSE(is_valid_utf8("\xff"));
  EXPECT_FALSE(is_valid_utf8("\xC3"));              // cut short
  EXPECT_FALSE(is_valid_utf8("ok\xE2\x82"));        // cut short at the end
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));          // overlong
  EXPECT_FALSE(is_valid_utf8("\xE0\x80\xAF"));      // overlong
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(is_valid_utf8("\xF4\x90\x80\x80"));  // past U+10FFFF
  EXPECT_FALSE(is_valid_utf8("a\x80z"));            // stray continuation
}

// The check reads ASCII eight bytes at a time: a bad or a multi-byte
// sequence at every offset of a word, and cut by the end, is still seen.
TEST(Utf8Valid, EveryOffsetOfTheWordWiseScan) {
  struct Insert {
    std::string_view bytes;
    bool valid;
  };
  const Insert inserts[] = {{"\xC3\xA9", true},   {"\xF0\x9F\x98\x80", true}, {"\xff", false},
                            {"\xC3", false},       {"\xE2\x82", false},         {"\xED\xA0\x80", false},
                            {"\x80", false},       {"\xC3\xA9\xC3\xA9", true}};
  for (const Insert& insert : inserts) {
    for (std::size_t at = 0; at <= 24; ++at) {
      std::string text(24, 'a');
      text.insert(at, insert.bytes);
      SCOPED_TRACE(::testing::PrintToString(text));
      EXPECT_EQ(is_valid_utf8(text), insert.valid);
      EXPECT_EQ(ascii_prefix_length(text), at);
      // The text cut right after the insert (the sequence ends the input).
      EXPECT_EQ(is_valid_utf8(std::string_view(text).substr(0, at + insert.bytes.size())), insert.valid);
    }
  }
}

TEST(Utf8Lossy, ReplacesEachIllFormedSequenceOnce) {
  struct Case {
    std::string_view bytes;
    std::string expected;
  };
  const std::string r(kFffd);
  const Case cases[] = {
      {"", ""},
      {"a\xff\xC3\xA9z", "a" + r + "\xC3\xA9z"},
      {"\xC3", r},
      // The start of a character that breaks off is one replacement...
      {"\xF0\x9F\x98", r},
      {"\xF0\x9F\x98z", r + "z"},
      {"\xE2\x82\xE2\x82\xAC", r + "\xE2\x82\xAC"},
      // ...while bytes that start nothing are one each.
      {"\x80\x80", r + r},
      {"\xC0\xAF", r + r},
      {"\xED\xA0\x80", r + r + r},
      {"\xF4\x90\x80\x80", r + r + r + r},
      {"\xEF\xBF\xBD", r},  // U+FFFD itself is kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(to_utf8_lossy(c.bytes), c.expected);
  }
}

TEST(Utf8Lenient, LengthsAndCountsOfArbitraryBytes) {
  EXPECT_EQ(announced_length('a'), 1u);
  EXPECT_EQ(announced_length('\x80'), 1u);
  EXPECT_EQ(announced_length('\xC0'), 2u);  // bit pattern only: overlong leads too
  EXPECT_EQ(announced_length('\xE0'), 3u);
  EXPECT_EQ(announced_length('\xF7'), 4u);
  EXPECT_EQ(announced_length('\xF8'), 1u);
  EXPECT_EQ(announced_length('\xFF'), 1u);

  const std::string_view text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xE2\x82z\x80\xC3";
  EXPECT_EQ(lenient_char_length(text, 0), 1u);   // a
  EXPECT_EQ(lenient_char_length(text, 1), 2u);   // é
  EXPECT_EQ(lenient_char_length(text, 3), 3u);   // €
  EXPECT_EQ(lenient_char_length(text, 6), 4u);   // 😀
  EXPECT_EQ(lenient_char_length(text, 10), 2u);  // € cut short before "z"
  EXPECT_EQ(lenient_char_length(text, 12), 1u);  // z
  EXPECT_EQ(lenient_char_length(text, 13), 1u);  // stray continuation
  EXPECT_EQ(lenient_char_length(text, 14), 1u);  // lead at the very end
  EXPECT_EQ(lenient_char_length("\xC3\xA9\xA9", 0), 2u);  // no more than announced

  EXPECT_EQ(char_count(""), 0u);
  EXPECT_EQ(char_count("abc"), 3u);
  EXPECT_EQ(char_count("caf\xC3\xA9 \xF0\x9F\x98\x80"), 6u);
  EXPECT_EQ(char_count("\xff\xC3"), 2u);  // any byte but a continuation byte counts
  EXPECT_EQ(char_count("\x80\x80"), 0u);
  EXPECT_TRUE(is_continuation_byte('\x80'));
  EXPECT_TRUE(is_continuation_byte('\xBF'));
  EXPECT_FALSE(is_continuation_byte('\xC0'));
  EXPECT_FALSE(is_continuation_byte('\x7F'));
}

TEST(Utf8Boundary, NeverSplitsACharacter) {
  const std::string_view text = "a\xE2\x82\xAC" "b";  // a € b
  const std::size_t expected[] = {0, 1, 1, 1, 4, 5, 5};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(floor_char_boundary(text, i), expected[i]);
  }
  EXPECT_EQ(floor_char_boundary("", 3), 0u);
  EXPECT_EQ(floor_char_boundary("\x80\x80", 1), 0u);

  struct Case {
    std::string before;
    std::string after;
  };
  const Case pops[] = {
      {"", ""},
      {"ab", "a"},
      {"a\xC3\xA9", "a"},
      {"\xF0\x9F\x98\x80", ""},
      {"a\x80\x80", ""},  // stray continuation bytes go with the byte before them
      {"a\xE2\x82", "a"},
  };
  for (Case c : pops) {
    SCOPED_TRACE(::testing::PrintToString(c.before));
    pop_last_char(c.before);
    EXPECT_EQ(c.before, c.after);
  }
}

TEST(Utf8Controls, FindsC0DelAndC1) {
  EXPECT_FALSE(has_control_character(""));
  EXPECT_FALSE(has_control_character("https://example.com/caf\xC3\xA9"));
  EXPECT_FALSE(has_control_character("\xC2\xA0"));  // no-break space
  EXPECT_FALSE(has_control_character("\xC2"));      // cut short: no control
  EXPECT_TRUE(has_control_character("a\tb"));
  EXPECT_TRUE(has_control_character(std::string_view("a\0b", 3)));
  EXPECT_TRUE(has_control_character("\x1B[0m"));
  EXPECT_TRUE(has_control_character("a\x7F"));
  EXPECT_TRUE(has_control_character("a\xC2\x80"));
  EXPECT_TRUE(has_control_character("a\xC2\x9B" "1m"));  // CSI
  EXPECT_FALSE(has_control_character("a\xC3\x80"));      // À
}

}  // namespace
}  // namespace brv::text
