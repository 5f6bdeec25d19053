// The release check against a real local server.
#include "commands/shared/latest_version.h"

#include <gtest/gtest.h>

#include "error/cli_error.h"
#include "support/fake_brivel.h"
#include "support/test_context.h"

namespace brv::commands::shared {
namespace {

using testing::FakeBrivel;
using testing::FakeResponse;

// version_from_release_text trims white space, Unicode spaces included, and strips leading
// lowercase v characters, so "vv2" gives "2". An upper-case V, or a v after other text, is kept as
// it stands.
TEST(ReleaseVersionTest, VersionFromReleaseText) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {" v1.2.3\n", "1.2.3"}, {"vv2", "2"}, {"", ""}, {"\u00a01.0\u2003", "1.0"}, {"V1", "V1"}, {"1.2 v", "1.2 v"},
  };
  for (const auto& [text, version] : cases) EXPECT_EQ(version_from_release_text(text), version) << text;
}

// Only three dot-separated numbers count, with at most one leading lowercase v and an optional
// non-empty suffix of letters, digits, dots and hyphens after a hyphen. Build metadata, trailing
// spaces, path pieces and control bytes are all refused.
TEST(ReleaseVersionTest, OnlyAVersionIsAReleaseVersion) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"1.2.3", true},          {"v0.23.35", true},     {"10.20.30-rc.1", true}, {"1.2.3-beta-2.x", true},
      {"1.2", false},           {"1.2.3.4", false},     {"vv1.2.3", false},      {"V1.2.3", false},
      {"1.2.3-", false},        {"1.2.3+build", false}, {"1.2.3-rc_1", false},   {"1.2.3 ", false},
      {"", false},              {"1..3", false},        {"1.2.3-rc/../x", false}, {"1.2.3-\xc2\x9b", false},
      {"9.9.9\x1b]0;t\x07", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(is_release_version(text), valid) << text;
}

// A 200 answer whose text is no version becomes an Api error, so none of these texts reaches the
// caller as a version.
TEST(ReleaseVersionTest, TextThatIsNoVersionIsACheckThatFailed) {
  testing::TestContext t;
  FakeBrivel server;
  for (const char* text : {"v9.9.9\x1b]0;pwned\x07\x1b[2J available", "9.9.9/../../x", "soon"}) {
    server.route("GET", kLatestVersionPath, FakeResponse::text(200, text));
    auto version = fetch_latest_version(t.ctx(), server.base_url());
    ASSERT_FALSE(version) << text;
    EXPECT_EQ(version.error().kind(), CliError::Kind::Api);
    EXPECT_EQ(version.error().message(), "Failed to check for updates: the release host answered with no version");
  }
  // An error body is quoted made safe.
  server.route("GET", kLatestVersionPath, FakeResponse::text(500, "a\x1b[2Jb"));
  auto failed = fetch_latest_version(t.ctx(), server.base_url());
  ASSERT_FALSE(failed);
  // The escape sequence in the body is removed from the message, leaving "ab" after the status
  // line.
  EXPECT_EQ(failed.error().message(), "Failed to check for updates: 500 Internal Server Error ab");
}

TEST(ReleaseVersionTest, FetchLatestVersion) {
  // Verbose is on, so the empty stderr check below shows that the release request is not traced
  // even when tracing is asked for.
  testing::TestContext t({.run = {.verbose = true}});
  FakeBrivel server;
  server.route("GET", kLatestVersionPath, FakeResponse::text(200, " v1.2.3\n"));
  auto version = fetch_latest_version(t.ctx(), server.base_url());
  ASSERT_TRUE(version) << version.error().message();
  EXPECT_EQ(*version, "1.2.3");
  EXPECT_EQ(server.requests()[0].header("authorization"), std::nullopt);
  EXPECT_EQ(t.err(), "") << "the release check is never traced";

  server.route("GET", kLatestVersionPath, FakeResponse::text(404, "nope"));
  auto missing = fetch_latest_version(t.ctx(), server.base_url());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), CliError::Kind::Api);
  EXPECT_EQ(missing.error().message(), "Failed to check for updates: 404 Not Found nope");

  // A server that has already been destroyed leaves a base URL with nothing listening, so the
  // request cannot connect and gives a Network error rather than an Api one.
  std::string dead;
  {
    FakeBrivel gone;
    dead = gone.base_url();
  }
  auto refused = fetch_latest_version(t.ctx(), dead);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), CliError::Kind::Network);
  EXPECT_EQ(refused.error().message(), "Failed to check for updates");
}

TEST(ReleaseVersionTest, TheReleaseHostIsReachedThroughTheRunsProxy) {
  // A proxy that does not exist: the check must fail there rather than go direct.
  testing::TestContext t;
  FakeBrivel server;
  server.route("GET", kLatestVersionPath, FakeResponse::text(200, "1.0.0"));
  std::string dead;
  {
    FakeBrivel gone;
    dead = gone.base_url();
  }
  // With HTTP_PROXY pointing at the dead address, the check fails and the server sees no request,
  // which shows the fetch takes its proxy from the context's environment.
  t.env().set("HTTP_PROXY", dead);
  auto version = fetch_latest_version(t.ctx(), server.base_url());
  ASSERT_FALSE(version);
  EXPECT_EQ(version.error().message(), "Failed to check for updates");
  EXPECT_EQ(server.request_count(), 0u);

  // Once NO_PROXY lists the loopback address, the proxy is bypassed and the server's text comes
  // back as the version.
  t.env().set("NO_PROXY", "127.0.0.1");
  EXPECT_EQ(fetch_latest_version(t.ctx(), server.base_url()).value(), "1.0.0");
}

}  // namespace
}  // namespace brv::commands::shared
