#include "commands/whoami/whoami.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "platform/clock.h"
#include "public_api/openapi_cache.h"
#include "support/captured_file.h"
#include "platform/terminal_probe.h"
#include "support/fake_brivel.h"
#include "support/temp_dir.h"

namespace brv::commands::whoami {
namespace {

using testing::FakeBrivel;
using testing::FakeResponse;

constexpr const char* kSpec = R"({"components":{"parameters":{"brivelVersion":{"schema":{"enum":["2026-03-11"]}}}}})";
constexpr const char* kPerson =
    R"({"id":"u1","name":"Ada","type":"person","person":{"email":"ada@example.com"}})";

class WhoamiRunTest : public ::testing::Test {
protected:
  WhoamiRunTest() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
    env_.set("BRIVEL_HOME", tmp_.path().string());
    env_.set("BRIVEL_API_BASE_URL", server_.base_url());
    env_.set("BRIVEL_API_DOCS_BASE_URL", server_.base_url() + "/docs");
    server_.route("GET", "/docs/openapi.json", FakeResponse::json(200, kSpec));
    server_.route("GET", "/v1/users/me", FakeResponse::json(200, kPerson));
  }

  // Runs whoami with standard output a terminal or not; returns what it printed.
  Result<std::string> run(const Args& args, bool stdout_terminal = true) {
    platform::FixedTerminalProbe terminals(false, stdout_terminal, false);
    config::Services services{env_, clock_, terminals};
    std::FILE* file = std::tmpfile();
    Status status = [&] {
      output::StdoutLock out(file);
      return whoami::run(context_, services, args, "tok", out);
    }();
    std::rewind(file);
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
    if (!status) return std::move(status).error();
    return text;
  }

  testing::TempDir tmp_;
  FakeBrivel server_;
  config::MapEnv env_;
  platform::FakeClock clock_{std::chrono::system_clock::now()};
  config::RunContext context_;
};

TEST_F(WhoamiRunTest, AsksWithTheTokenAndTheLatestVersionAndPrintsATable) {
  auto out = run(Args{});
  ASSERT_TRUE(out) << out.error().message();
  EXPECT_EQ(*out, "Name         Ada\nID           u1\nType         person\nEmail        ada@example.com\n");
  auto me = server_.requests_to("/v1/users/me");
  ASSERT_EQ(me.size(), 1u);
  EXPECT_EQ(me[0].header("authorization"), "Bearer tok");
  EXPECT_EQ(me[0].header("brivel-version"), "2026-03-11");
}

TEST_F(WhoamiRunTest, PlainWhenAskedOrWhenStandardOutputIsNoTerminal) {
  EXPECT_EQ(run(Args{false, true, std::nullopt}).value(), "u1\tAda\tperson\tada@example.com\t\t\t\t\t\n");
  EXPECT_EQ(run(Args{}, false).value(), "u1\tAda\tperson\tada@example.com\t\t\t\t\t\n");
}

TEST_F(WhoamiRunTest, JsonPrintsTheRawAnswerWithAnExplicitVersion) {
  server_.route("GET", "/v1/users/me", FakeResponse::json(200, R"({"name":"","z":[1],"a":null})"));
  auto out = run(Args{true, false, std::string("2025-09-03")});
  ASSERT_TRUE(out) << out.error().message();
  EXPECT_EQ(*out, "{\n  \"a\": null,\n  \"name\": \"\",\n  \"z\": [\n    1\n  ]\n}\n");
  EXPECT_EQ(server_.requests_to("/docs/openapi.json").size(), 0u);
  EXPECT_EQ(server_.requests_to("/v1/users/me").at(0).header("brivel-version"), "2025-09-03");
}

TEST_F(WhoamiRunTest, AnAnswerWithoutIdentityFailsInTableAndPlainMode) {
  server_.route("GET", "/v1/users/me", FakeResponse::json(200, R"({"name":"","object":"user"})"));
  for (bool plain : {false, true}) {
    auto out = run(Args{false, plain, std::nullopt});
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error().message(), "Unexpected /v1/users/me response.");
    EXPECT_EQ(error::exit_code(out.error()), 5);
  }
}

TEST_F(WhoamiRunTest, ARejectedTokenIsTheAuthenticationError) {
  server_.route("GET", "/v1/users/me", FakeResponse::json(401, R"({"message":"Token expired."})"));
  auto out = run(Args{});
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().message(), "Failed to fetch /v1/users/me: Token expired.");
  EXPECT_EQ(error::exit_code(out.error()), 4);
}

TEST_F(WhoamiRunTest, AVersionThatCannotBeResolvedEndsBeforeTheRequest) {
  server_.route("GET", "/docs/openapi.json", FakeResponse::text(500, "oops"));
  auto out = run(Args{});
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().message(),
            "Failed to determine the latest Brivel-Version header: Failed to fetch OpenAPI spec: 500 Internal Server Error");
  EXPECT_EQ(server_.requests_to("/v1/users/me").size(), 0u);
}

TEST_F(WhoamiRunTest, ADocsHostThatIsDownFallsBackToTheStaleCacheWithOneWarning) {
  ::unsetenv("CLICOLOR_FORCE");
  const auto cache = tmp_.path() / "cache" / "public-api" /
                     public_api::openapi_cache_file_name(server_.base_url() + "/docs");
  testing::write_file(cache, R"({"components":{"parameters":{"brivelVersion":{"schema":{"enum":["2025-09-03"]}}}}})");
  clock_.advance(std::chrono::hours(3));
  server_.route("GET", "/docs/openapi.json", FakeResponse::text(503, "down"));

  testing::CapturedFile err;
  std::fflush(stderr);
  const int saved = ::dup(2);
  ::dup2(err.fd(), 2);
  auto out = run(Args{});
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);

  ASSERT_TRUE(out) << out.error().message();
  EXPECT_EQ(err.contents(),
            "warning: Falling back to a stale cached OpenAPI spec because the live spec could not be fetched.\n");
  EXPECT_EQ(server_.requests_to("/v1/users/me").at(0).header("brivel-version"), "2025-09-03");
}

}  // namespace
}  // namespace brv::commands::whoami
