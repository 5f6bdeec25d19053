/*
 * Tests that http_proxy_override gives the upper-case HTTP_PROXY value only for http URLs, whose
 * scheme is matched in any case. It gives nothing when lower-case http_proxy is also set, when the
 * value is empty, or for https.
 */
#include "api/proxy_env.h"

#include <gtest/gtest.h>

#include <map>

namespace brv::api {
namespace {

TEST(ProxyEnvTest, FillsInOnlyUpperCaseHttpProxyForPlainHttp) {
  struct Case {
    const char* url;
    std::map<std::string, std::string> env;
    std::optional<std::string> expected;
  };
  std::vector<Case> cases = {
      {"http://h/x", {{"HTTP_PROXY", "http://p:1"}}, "http://p:1"},
      {"HTTP://h/x", {{"HTTP_PROXY", "http://p:1"}}, "http://p:1"},
      {"http://h/x", {{"HTTP_PROXY", "http://p:1"}, {"http_proxy", "http://q:2"}}, std::nullopt},
      {"http://h/x", {{"HTTP_PROXY", ""}}, std::nullopt},
      {"http://h/x", {}, std::nullopt},
      {"https://h/x", {{"HTTP_PROXY", "http://p:1"}}, std::nullopt},
      {"https://h/x", {{"HTTPS_PROXY", "http://p:1"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // The lookup reads from the case's map and returns nullopt for a name it lacks, so the process
    // environment plays no part.
    EnvLookup env = [&](const char* name) -> std::optional<std::string> {
      auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(http_proxy_override(c.url, env), c.expected);
  }
}

}  // namespace
}  // namespace brv::api
