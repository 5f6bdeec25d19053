/*
 * Checks that structurally_equal compares parsed JSON by kind as well as value. An integer never
 * equals a float, even one of equal value. Object key order and the sign of an integer zero do not
 * matter. Array order, extra keys and nesting do matter.
 */
#include "json/value_equality.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "json/read_value.h"

namespace brv::json::value_equality_test {
namespace {

// Unwraps the parse result with value(), so every case text must be valid JSON for the test to
// reach the comparison.
nlohmann::json read(const char* text) { return parse_value(text, Input::Text).value(); }

TEST(ValueEqualityTest, StructuralNotNumeric) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"1", "1", true},
      {"1", "1.0", false},
      {"1", "1e0", false},
      {"1.5", "15e-1", true},
      {"-1", "-1", true},
      {"0", "-0", true},
      {"18446744073709551615", "18446744073709551615", true},
      {R"({"a":1,"b":[true,null]})", R"({"b":[true,null],"a":1})", true},
      {R"({"a":1})", R"({"a":1,"b":2})", false},
      {R"([1,2])", R"([2,1])", false},
      {R"({"a":{"n":1}})", R"({"a":{"n":1.0}})", false},
      {R"("1")", "1", false},
      {"null", "false", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(structurally_equal(read(c.a), read(c.b)), c.equal);
    // Each pair is compared in both orders, so an asymmetric comparison fails here even when one
    // direction matches.
    EXPECT_EQ(structurally_equal(read(c.b), read(c.a)), c.equal);
  }
  // Built by hand, a positive integer may be held signed or unsigned.
  EXPECT_TRUE(structurally_equal(nlohmann::json(std::int64_t{5}), nlohmann::json(std::uint64_t{5})));
  // Signed and unsigned storage match only when the signed value is non-negative; -5 against an
  // unsigned 5 stays unequal.
  EXPECT_FALSE(structurally_equal(nlohmann::json(std::int64_t{-5}), nlohmann::json(std::uint64_t{5})));
}

}  // namespace
}  // namespace brv::json::value_equality_test
