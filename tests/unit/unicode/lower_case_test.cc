#include "unicode/lower_case.h"

#include <gtest/gtest.h>

namespace brv::unicode {
namespace {

TEST(LowerCaseTest, FullUnicodeLowerCasing) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"Orders-SYNC_1", "orders-sync_1"},
      {"ÄÖÜ Straße", "äöü straße"},
      {"ΟΔΟΣ", "\u03bf\u03b4\u03bf\u03c2"},  // final sigma
      {"İ", "i\u0307"},                // grows: one character becomes two
      {"ЖУК", "жук"},
      {"AB\xff" "C", "ab\xff" "c"},    // ill-formed bytes are passed through
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(to_lower_full(c.in), c.out);
  }
  EXPECT_EQ(to_lower_full(std::string(100, 'A') + "İİİİİİİİİİİİİİİİİİİİ").size(), 100u + 20u * 3u);
}

}  // namespace
}  // namespace brv::unicode
