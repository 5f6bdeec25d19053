/*
 * Tests the Environment enum's text forms and the base URLs chosen for each environment.
 * environment_text and both parsers must round-trip every value in kAllEnvironments; the long
 * names are accepted only by the command-line parser. web_base_url and public_api_base_url each
 * take their own override variable verbatim when it is non-empty UTF-8; otherwise they fall back
 * to the per-environment defaults.
 */
#include "config/environment.h"

#include <gtest/gtest.h>

namespace brv::config {
namespace {

TEST(EnvironmentTest, TextRoundTripsForEveryValue) {
  for (Environment e : kAllEnvironments) {
    EXPECT_EQ(environment_from_text(environment_text(e)), e);
    EXPECT_EQ(environment_from_cli_text(environment_text(e)), e);
  }
  EXPECT_EQ(environment_text(Environment::Local), "local");
  EXPECT_EQ(environment_text(Environment::Stg), "stg");
  EXPECT_EQ(kDefaultEnvironment, Environment::Prod);
}

// environment_from_text accepts only the exact short lowercase names. environment_from_cli_text
// also maps development, staging and production, but it is still case-sensitive and rejects empty
// text.
TEST(EnvironmentTest, LongNamesOnlyOnTheCommandLine) {
  EXPECT_EQ(environment_from_cli_text("development"), Environment::Dev);
  EXPECT_EQ(environment_from_cli_text("staging"), Environment::Stg);
  EXPECT_EQ(environment_from_cli_text("production"), Environment::Prod);
  for (const char* text : {"development", "staging", "production", "Dev", "PROD", " dev", "", "loc"}) {
    EXPECT_FALSE(environment_from_text(text).has_value()) << text;
  }
  EXPECT_FALSE(environment_from_cli_text("Production").has_value());
  EXPECT_FALSE(environment_from_cli_text("").has_value());
}

// Local's web and API URLs are the same and use http. Every other environment has distinct https
// web and API URLs without a trailing slash, and Dev's web URL differs from Prod's.
TEST(EnvironmentTest, DefaultBaseUrls) {
  MapEnv env;
  EXPECT_EQ(web_base_url(env, Environment::Local), public_api_base_url(env, Environment::Local));
  EXPECT_EQ(web_base_url(env, Environment::Local).rfind("http://", 0), 0u);
  for (Environment e : {Environment::Dev, Environment::Stg, Environment::Prod}) {
    std::string web = web_base_url(env, e);
    std::string api = public_api_base_url(env, e);
    EXPECT_EQ(web.rfind("https://", 0), 0u) << web;
    EXPECT_EQ(api.rfind("https://", 0), 0u) << api;
    EXPECT_NE(web, api);
    EXPECT_NE(web.back(), '/');
    EXPECT_NE(api.back(), '/');
  }
  EXPECT_NE(web_base_url(env, Environment::Dev), web_base_url(env, Environment::Prod));
}

// BRIVEL_BASE_URL changes only the web URL and BRIVEL_API_BASE_URL only the API URL, in every
// environment; neither value is validated or trimmed.
TEST(EnvironmentTest, OverridesAreIndependentAndVerbatim) {
  MapEnv env{{"BRIVEL_BASE_URL", "http://127.0.0.1:9/x/"}};
  for (Environment e : kAllEnvironments) {
    EXPECT_EQ(web_base_url(env, e), "http://127.0.0.1:9/x/");
    EXPECT_EQ(public_api_base_url(env, e), default_public_api_base_url(e));
  }
  MapEnv api{{"BRIVEL_API_BASE_URL", " not a url "}};
  EXPECT_EQ(public_api_base_url(api, Environment::Local), " not a url ");
  EXPECT_EQ(web_base_url(api, Environment::Local), default_web_base_url(Environment::Local));
}

// An override that is empty or not valid UTF-8 falls back to the default.
TEST(EnvironmentTest, EmptyOrNonUnicodeOverrideCountsAsUnset) {
  MapEnv empty{{"BRIVEL_BASE_URL", ""}, {"BRIVEL_API_BASE_URL", ""}};
  EXPECT_EQ(web_base_url(empty, Environment::Dev), default_web_base_url(Environment::Dev));
  EXPECT_EQ(public_api_base_url(empty, Environment::Dev), default_public_api_base_url(Environment::Dev));
  MapEnv bad{{"BRIVEL_BASE_URL", "http://\xff"}};
  EXPECT_EQ(web_base_url(bad, Environment::Stg), default_web_base_url(Environment::Stg));
}

}  // namespace
}  // namespace brv::config
