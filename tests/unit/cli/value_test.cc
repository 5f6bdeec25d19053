/*
 * Checks decimal parsing over the whole signed 64-bit range, with its fixed error texts, and the
 * ranged parser, which checks bounds only after a successful parse.
 */
#include "cli/value.h"

#include <gtest/gtest.h>

namespace brv::cli {
namespace {

TEST(Integers, DecimalParsingAndRange) {
  EXPECT_EQ(*parse_decimal("+42"), 42);
  EXPECT_EQ(*parse_decimal("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(parse_decimal("").error().message, "cannot parse integer from empty string");
  EXPECT_EQ(parse_decimal("4k").error().message, "invalid digit found in string");
  EXPECT_EQ(parse_decimal(" 4").error().message, "invalid digit found in string");
  EXPECT_EQ(parse_decimal("-").error().message, "invalid digit found in string");
  EXPECT_EQ(parse_decimal("9223372036854775808").error().message,
            "number too large to fit in target type");
  ValueParser port = ranged<std::uint16_t>(1, 65535);
  EXPECT_EQ(std::any_cast<std::uint16_t>(*port("1")), 1);
  EXPECT_EQ(port("-3").error().message, "-3 is not in 1..=65535");
  // Twenty digits overflow the 64-bit parse before the 1..=65535 check can run, so this input gets
  // the overflow text, while -3 parses and gets the range text.
  EXPECT_EQ(port("99999999999999999999").error().message, "number too large to fit in target type");
}

}  // namespace
}  // namespace brv::cli
