#include "cli/value.h"

#include <gtest/gtest.h>

namespace brv::cli {
namespace {

TEST(Utf8, AcceptsWellFormedTextOnly) {
  EXPECT_TRUE(is_utf8(""));
  EXPECT_TRUE(is_utf8("plain"));
  EXPECT_TRUE(is_utf8("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"));
  EXPECT_FALSE(is_utf8("\xff"));
  EXPECT_FALSE(is_utf8("\xC3"));              // cut short
  EXPECT_FALSE(is_utf8("\xC0\xAF"));          // overlong
  EXPECT_FALSE(is_utf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(is_utf8("\xF4\x90\x80\x80"));  // past U+10FFFF
}

TEST(Utf8, LossyKeepsValidSequences) {
  EXPECT_EQ(to_utf8_lossy("a\xff\xC3\xA9z"), "a\xEF\xBF\xBD\xC3\xA9z");
  EXPECT_EQ(to_utf8_lossy("\xC3"), "\xEF\xBF\xBD");
}

TEST(Integers, DecimalParsingAndRange) {
  EXPECT_EQ(std::get<std::int64_t>(parse_decimal("+42")), 42);
  EXPECT_EQ(std::get<std::int64_t>(parse_decimal("-9223372036854775808")), INT64_MIN);
  EXPECT_EQ(std::get<Invalid>(parse_decimal("")).message, "cannot parse integer from empty string");
  EXPECT_EQ(std::get<Invalid>(parse_decimal("4k")).message, "invalid digit found in string");
  EXPECT_EQ(std::get<Invalid>(parse_decimal(" 4")).message, "invalid digit found in string");
  EXPECT_EQ(std::get<Invalid>(parse_decimal("-")).message, "invalid digit found in string");
  EXPECT_EQ(std::get<Invalid>(parse_decimal("9223372036854775808")).message,
            "number too large to fit in target type");
  ValueParser port = ranged<std::uint16_t>(1, 65535);
  EXPECT_EQ(std::any_cast<std::uint16_t>(std::get<std::any>(port("1"))), 1);
  EXPECT_EQ(std::get<Invalid>(port("-3")).message, "-3 is not in 1..=65535");
  EXPECT_EQ(std::get<Invalid>(port("99999999999999999999")).message, "number too large to fit in target type");
}

}  // namespace
}  // namespace brv::cli
