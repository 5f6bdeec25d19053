#include "text/ascii.h"

#include <gtest/gtest.h>

namespace brv::text {
namespace {

TEST(Ascii, ChangesOnlyAsciiLetters) {
  EXPECT_EQ(ascii_upper("get /v1/Items?x=1"), "GET /V1/ITEMS?X=1");
  EXPECT_EQ(ascii_lower("HTTPS://Example.COM"), "https://example.com");
  // Bytes of other scripts pass through unchanged, also in upper case.
  EXPECT_EQ(ascii_upper("\xc3\xa9t\xc3\xa9"), "\xc3\xa9T\xc3\xa9");
  EXPECT_EQ(ascii_lower("\xc3\x89T\xc3\x89"), "\xc3\x89t\xc3\x89");
  EXPECT_EQ(ascii_upper(""), "");
}

TEST(Ascii, ComparesWithoutCase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"Content-Type", "content-type", true},
      {"ETAG", "etag", true},
      {"", "", true},
      {"Content-Type", "content-typ", false},
      {"a-b", "a_b", false},
      // '@' and '`' sit next to the letters: no case folding for them.
      {"@", "`", false},
      {"\xc3\xa9", "\xc3\x89", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ascii_iequals(c.a, c.b), c.equal) << c.a << " vs " << c.b;
  }
}

}  // namespace
}  // namespace brv::text
