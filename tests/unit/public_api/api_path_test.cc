/*
 * Tests of how an API path is written down and how it is turned into a request URL.
 * normalize_api_path only tidies the text: it trims spaces (Unicode spaces too), adds a leading
 * slash and drops trailing ones. resolved_api_path goes further and gives the path a server would
 * actually reach. join_url and public_api_url glue a base URL and a path together with one slash
 * between them, and public_api_url also appends form-encoded query pairs and refuses a base that
 * is not an absolute URL.
 */
#include "public_api/api_path.h"

#include <gtest/gtest.h>

#include "public_api/request_url.h"

namespace brv::public_api {
namespace {

TEST(NormalizeApiPathTest, GivesOnePathForEveryWayOfWritingIt) {
  struct Case {
    const char* in;
    const char* out;
  };
  // "//" and "///" normalize to the empty string, not "/". A leading "//v1/x" stays as written,
  // and a query is kept verbatim, so normalizing is not resolving.
  for (Case c : {Case{"v1/pages", "/v1/pages"}, Case{" /v1/pages/ ", "/v1/pages"}, Case{"/v1/pages", "/v1/pages"},
                 Case{"", "/"}, Case{"/", "/"}, Case{"//", ""}, Case{"///", ""},
                 Case{"//v1/x", "//v1/x"}, Case{"\u00a0v1/x///\u2003", "/v1/x"},
                 Case{"v1/x?page=2", "/v1/x?page=2"}}) {
    EXPECT_EQ(normalize_api_path(c.in), c.out) << '"' << c.in << '"';
  }
}

TEST(ResolvedApiPathTest, ThePathAServerReaches) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Percent escapes are decoded before dot segments are resolved, so "%2E%2E" climbs a level like
  // "..". Climbing above the root stops at it, an invalid escape such as "%zz" stays as written,
  // and the query is cut off, so a path hidden in it never counts.
  for (Case c : {Case{"v1/pages", "/v1/pages"}, Case{"/v1/x/../oauth/token", "/v1/oauth/token"},
                 Case{"/v1/%6fauth/token", "/v1/oauth/token"}, Case{"/v1/%2E%2E/v1/oauth", "/v1/oauth"},
                 Case{"//v1/./oauth//token", "/v1/oauth/token"}, Case{"/../../v1/oauth", "/v1/oauth"},
                 Case{"/v1/pages?next=/v1/oauth", "/v1/pages"}, Case{"/v1/%zz", "/v1/%zz"}, Case{"", "/"}}) {
    EXPECT_EQ(resolved_api_path(c.in), c.out) << '"' << c.in << '"';
  }
}

TEST(JoinUrlTest, JoinsWithExactlyOneSlash) {
  EXPECT_EQ(join_url("https://docs.example", "openapi.json"), "https://docs.example/openapi.json");
  // Every trailing slash of the base and every leading slash of the path together become one
  // slash.
  EXPECT_EQ(join_url("https://docs.example///", "//v1/users/me"), "https://docs.example/v1/users/me");
  // Dot segments and a trailing slash are left as they are: joining is no resolving.
  EXPECT_EQ(join_url("https://docs.example/a/", "b/../c/"), "https://docs.example/a/b/../c/");
}

TEST(PublicApiUrlTest, JoinsBaseAndPathAndAppendsFormEncodedQuery) {
  struct Case {
    const char* base;
    const char* path;
    QueryPairs query;
    const char* url;
  };
  // A trailing slash of the path is dropped and "//" becomes "/". Pairs follow "&" when the path
  // already has a query. A space becomes "+", "*-._" stay as they are, while "&", "=", "/" and "~"
  // are escaped. A path part of the base such as "/base" is kept.
  const Case cases[] = {
      {"https://api.example/", "v1/users/me/", {}, "https://api.example/v1/users/me"},
      {"https://api.example", "//", {}, "https://api.example/"},
      {"https://api.example", "/v1/x", {{"filter", "a b"}, {"name", "\xc3\xa4"}},
       "https://api.example/v1/x?filter=a+b&name=%C3%A4"},
      {"https://api.example", "/v1/x?page=2", {{"filter", "a b"}, {"name", "\xc3\xa4"}},
       "https://api.example/v1/x?page=2&filter=a+b&name=%C3%A4"},
      {"https://api.example", "/v1/x", {{"a&b", "c=d/e*f-g.h_i~"}}, "https://api.example/v1/x?a%26b=c%3Dd%2Fe*f-g.h_i%7E"},
      {"http://127.0.0.1:8080/base", "/v1/x", {}, "http://127.0.0.1:8080/base/v1/x"},
  };
  for (const Case& c : cases) {
    auto url = public_api_url(c.base, c.path, c.query);
    ASSERT_TRUE(url) << url.error().message();
    EXPECT_EQ(*url, c.url);
  }
}

TEST(PublicApiUrlTest, ATextThatIsNoAbsoluteUrlIsAnApiErrorWithoutStatus) {
  for (const char* base : {"not a url", "", "api.example"}) {
    auto url = public_api_url(base, "/v1/x", {});
    ASSERT_FALSE(url) << base;
    EXPECT_EQ(url.error().kind(), CliError::Kind::Api);
    // rfind at position 0 only matches at the start, so this checks that the message begins with
    // the prefix.
    EXPECT_EQ(url.error().message().rfind("Failed to construct the public API request URL: ", 0), 0u)
        << url.error().message();
    EXPECT_EQ(url.error().status(), std::nullopt);
    EXPECT_EQ(url.error().hint(), std::nullopt);
  }
}

}  // namespace
}  // namespace brv::public_api
