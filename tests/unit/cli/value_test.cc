#include "cli/value.h"

#include <gtest/gtest.h>

namespace brv::cli {
namespace {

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
