#include "api/url_origin.h"

#include <gtest/gtest.h>

namespace brv::api {
namespace {

TEST(UrlOriginTest, SchemeHostAndPort) {
  struct Case {
    const char* url;
    std::optional<UrlOrigin> origin;
  };
  const Case cases[] = {
      {"https://Api.Example/x?y", UrlOrigin{"https", "api.example", 443}},
      {"HTTP://a.test:8080", UrlOrigin{"http", "a.test", 8080}},
      {"http://user:pw@a.test/p", UrlOrigin{"http", "a.test", 80}},
      {"https://[::1]:9/p", UrlOrigin{"https", "[::1]", 9}},
      {"https://a.test./", UrlOrigin{"https", "a.test", 443}},
      {"ftp://a.test/", std::nullopt},
      {"/relative", std::nullopt},
      {"http://a.test:99999/", std::nullopt},
      {"http:///nohost", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(url_origin(c.url), c.origin) << c.url;
}

TEST(UrlOriginTest, WhichRedirectsAreRefused) {
  struct Case {
    const char* from;
    const char* to;
    bool same_origin_only;
    bool refused;
  };
  const Case cases[] = {
      {"https://a.test/x", "https://a.test/y", true, false},
      {"https://a.test/x", "https://A.TEST:443/y", true, false},
      {"https://a.test/x", "https://b.test/y", true, true},
      {"https://a.test/x", "https://a.test:8443/y", true, true},
      {"http://a.test/x", "https://a.test/y", true, true},
      {"https://a.test/x", "https://b.test/y", false, false},
      {"https://a.test/x", "http://a.test/y", false, true},
      {"https://a.test/x", "http://b.test/y", false, true},
      {"http://a.test/x", "https://b.test/y", false, false},
      {"http://a.test/x", "http://b.test/y", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refused_redirect(c.from, c.to, c.same_origin_only).has_value(), c.refused)
        << c.from << " -> " << c.to << " " << c.same_origin_only;
  }
}

}  // namespace
}  // namespace brv::api
