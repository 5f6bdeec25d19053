/*
 * Tests that proxy and trust settings are read from an environment map. Each proxy variable is
 * looked up in lower case first, then in upper case, and an empty value counts as unset.
 * proxy_for_url then picks the proxy for the URL's own scheme, or else the one for all schemes.
 * http_settings_from_env takes the certificate file and directory from the map alone.
 */
#include "api/http_settings.h"

#include <gtest/gtest.h>

namespace brv::api {
namespace {

TEST(HttpSettingsTest, ProxiesInEitherCaseLowerCaseFirstAndEmptyMeansUnset) {
  // Each case pairs an environment with the expected fields in the order http, https, all,
  // no-proxy, as the upper-case case shows with h, s, a and n.
  struct Case {
    const char* name;
    config::MapEnv env;
    ProxySettings expected;
  };
  const std::vector<Case> cases = {
      {"none", {}, {}},
      {"upper", {{"HTTP_PROXY", "h"}, {"HTTPS_PROXY", "s"}, {"ALL_PROXY", "a"}, {"NO_PROXY", "n"}}, {"h", "s", "a", "n"}},
      {"lower", {{"http_proxy", "h"}, {"https_proxy", "s"}, {"all_proxy", "a"}, {"no_proxy", "n"}}, {"h", "s", "a", "n"}},
      {"lower wins", {{"http_proxy", "h1"}, {"HTTP_PROXY", "h2"}, {"no_proxy", "n1"}, {"NO_PROXY", "n2"}},
       {"h1", std::nullopt, std::nullopt, "n1"}},
      {"empty lower falls to upper", {{"https_proxy", ""}, {"HTTPS_PROXY", "s"}}, {std::nullopt, "s", std::nullopt, std::nullopt}},
      {"empty both", {{"ALL_PROXY", ""}, {"all_proxy", ""}}, {}},
  };
  // The case name goes into the failure message, so a mismatch tells which environment failed.
  for (const Case& c : cases) EXPECT_EQ(proxy_settings_from_env(c.env), c.expected) << c.name;
}

TEST(HttpSettingsTest, ProxyForAUrlIsItsSchemesElseAll) {
  const ProxySettings both{"http://h:1", "http://s:2", "http://a:3", std::nullopt};
  const ProxySettings all_only{std::nullopt, std::nullopt, "http://a:3", std::nullopt};
  EXPECT_EQ(proxy_for_url(both, "http://x/y"), "http://h:1");
  EXPECT_EQ(proxy_for_url(both, "HTTP://x/y"), "http://h:1");
  EXPECT_EQ(proxy_for_url(both, "https://x/y"), "http://s:2");
  EXPECT_EQ(proxy_for_url(both, "Https://x/y"), "http://s:2");
  EXPECT_EQ(proxy_for_url(all_only, "http://x/"), "http://a:3");
  EXPECT_EQ(proxy_for_url(all_only, "https://x/"), "http://a:3");
  // When nothing is set, the answer is an empty string rather than an absent value.
  EXPECT_EQ(proxy_for_url(ProxySettings{}, "https://x/"), "");
  // An http proxy never serves https, nor the reverse.
  EXPECT_EQ(proxy_for_url(ProxySettings{"http://h:1", std::nullopt, std::nullopt, std::nullopt}, "https://x/"), "");
  EXPECT_EQ(proxy_for_url(ProxySettings{std::nullopt, "http://s:2", std::nullopt, std::nullopt}, "http://x/"), "");
}

TEST(HttpSettingsTest, TrustSourcesFromTheEnvironmentOnly) {
  config::MapEnv env{{"SSL_CERT_FILE", "/ca.pem"}, {"SSL_CERT_DIR", ""}};
  HttpSettings settings = http_settings_from_env(env);
  EXPECT_EQ(settings.trust.cert_file, std::optional<std::string>("/ca.pem"));
  // SSL_CERT_DIR is present but empty, so it reads as unset.
  EXPECT_EQ(settings.trust.cert_dir, std::nullopt);
  // An empty map yields default-constructed settings, so no field takes a value from anywhere but
  // the map it is given.
  EXPECT_EQ(http_settings_from_env(config::MapEnv{}), HttpSettings{});
}

}  // namespace
}  // namespace brv::api
