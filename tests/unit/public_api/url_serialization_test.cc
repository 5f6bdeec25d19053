#include "public_api/url_serialization.h"

#include <gtest/gtest.h>

#include "public_api/request_url.h"

namespace brv::public_api {
namespace {

TEST(SerializeHttpUrlTextTest, EncodesEachPartWithItsOwnSetAndResolvesDotSegments) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      // The path set: space " # < > ? ` { }, never | ^ [ ] ' or an existing %XX.
      {"https://api.example/v1/a\"b<c>", "https://api.example/v1/a%22b%3Cc%3E"},
      {"https://api.example/`{x}` y", "https://api.example/%60%7Bx%7D%60%20y"},
      {"https://api.example/a|b^c[d]'e", "https://api.example/a|b^c[d]'e"},
      {"https://api.example/%2f%41%zz%", "https://api.example/%2f%41%zz%"},
      {"https://api.example/\xc3\xa4/\x01\x7f", "https://api.example/%C3%A4/%01%7F"},
      // The query set: space " # < > ', not ` { } | ^.
      {"https://api.example/x?q=a b&r=\"<>'&s=`{}`|^", "https://api.example/x?q=a%20b&r=%22%3C%3E%27&s=`{}`|^"},
      {"https://api.example/x?\xc3\xa4=%C3%A4", "https://api.example/x?%C3%A4=%C3%A4"},
      {"https://api.example/x?", "https://api.example/x?"},
      // The fragment set: space " < > `, and "#" stays.
      {"https://api.example/x#a b`#?{", "https://api.example/x#a%20b%60#?{"},
      // Dot segments, written plainly or encoded; "\" is "/".
      {"https://api.example/a/./b/../c", "https://api.example/a/c"},
      {"https://api.example/a/%2e%2E/b/.%2e", "https://api.example/"},
      {"https://api.example/a/b/..", "https://api.example/a/"},
      {"https://api.example/a/.", "https://api.example/a/"},
      {"https://api.example/..../...", "https://api.example/..../..."},
      {"https://api.example\\a\\b", "https://api.example/a/b"},
      // Empty paths, doubled slashes and a base with a path of its own.
      {"https://api.example", "https://api.example/"},
      {"https://api.example?x", "https://api.example/?x"},
      {"https://api.example//v1/x/", "https://api.example//v1/x/"},
      {"http://127.0.0.1:8080/base/v1/x", "http://127.0.0.1:8080/base/v1/x"},
      // The scheme and host in lower case; user information keeps its case.
      {"HTTPS://User:Pw@API.Example:8443/P", "https://User:Pw@api.example:8443/P"},
      // Tabs and line breaks go; so do C0 controls and spaces at the ends.
      {" \x01https://api.example/a\tb\nc\r \x02", "https://api.example/abc"},
      // Anything that is not http(s)://... is left to the parser as it is.
      {"ftp://h/a b", "ftp://h/a b"},
      {"not a url", "not a url"},
      {"http:/x y", "http:/x y"},
  };
  for (const Case& c : cases) EXPECT_EQ(serialize_http_url_text(c.in), c.out) << '"' << c.in << '"';
}

TEST(SerializeHttpUrlTextTest, SerialisingTwiceChangesNothing) {
  for (const char* in : {"https://api.example/a\"b<c>?q=a b#f g", "https://api.example/\xc3\xa4?\xc3\xa4",
                         "https://api.example/a/../%2e/b"}) {
    const std::string once = serialize_http_url_text(in);
    EXPECT_EQ(serialize_http_url_text(once), once) << in;
  }
}

TEST(ParseAbsoluteUrlTest, WritesTheSerialisedFormAndDropsTheDefaultPort) {
  EXPECT_EQ(parse_absolute_url("https://API.example:443/v1/a b?q=c d").value(), "https://api.example/v1/a%20b?q=c%20d");
  EXPECT_EQ(parse_absolute_url("http://api.example:80/").value(), "http://api.example/");
  EXPECT_EQ(parse_absolute_url("http://api.example:8080/").value(), "http://api.example:8080/");
  EXPECT_FALSE(parse_absolute_url("http://exa mple/x"));
}

}  // namespace
}  // namespace brv::public_api
