/*
 * Runs the whoami command end to end against a fake HTTP server, then checks what it printed, the
 * exit codes it gave and the requests the server recorded. Each run gets a context whose token
 * variable and both base URLs point at that server. The fixture routes a spec and a users/me
 * answer that both succeed. Single tests re-route one of them to cause a failure. The version
 * header comes from the spec's version enum unless the args give one, and then the spec is never
 * fetched.
 */
#include "commands/whoami/whoami.h"

#include <gtest/gtest.h>

#include "public_api/openapi_cache.h"
#include "support/fake_brivel.h"
#include "support/temp_dir.h"
#include "support/test_context.h"

namespace brv::commands::whoami::whoami_test {
namespace {

using testing::FakeBrivel;
using testing::FakeResponse;
using testing::TestContext;

// The spec holds only the path the command reads: components.parameters.brivelVersion.schema.enum,
// whose single value must come back as the version header.
constexpr const char* kSpec = R"({"components":{"parameters":{"brivelVersion":{"schema":{"enum":["2026-03-11"]}}}}})";
// The id, name and type fill the first three table rows, and the nested person.email fills the
// last.
constexpr const char* kPerson =
    R"({"id":"u1","name":"Ada","type":"person","person":{"email":"ada@example.com"}})";

class WhoamiRunTest : public ::testing::Test {
protected:
  // These are only defaults: several tests route the same method and path again and expect the new
  // answer, so a later route() must win.
  WhoamiRunTest() {
    server_.route("GET", "/docs/openapi.json", FakeResponse::json(200, kSpec));
    server_.route("GET", "/v1/users/me", FakeResponse::json(200, kPerson));
  }

  // A run with standard output a terminal or not, the token "tok" taken from
  // BRIVEL_API_TOKEN.
  std::unique_ptr<TestContext> make(bool stdout_terminal = true) {
    auto t = std::make_unique<TestContext>(TestContext::Options{.stdout_tty = stdout_terminal});
    t->env().set("BRIVEL_API_TOKEN", "tok");
    t->env().set("BRIVEL_API_BASE_URL", server_.base_url());
    t->env().set("BRIVEL_API_DOCS_BASE_URL", server_.base_url() + "/docs");
    // Pins "now" so the cache test can advance the clock from a known time and make its cached
    // spec stale.
    t->clock().set_now(std::chrono::system_clock::now());
    return t;
  }

  // Runs whoami; returns what it printed on standard output.
  Result<std::string> run(const Args& args, bool stdout_terminal = true) {
    auto t = make(stdout_terminal);
    Status status = whoami::run(t->ctx(), args);
    // Turns a failed Status into the Result's error, so tests read the message and exit code the
    // same way for every failure.
    if (!status) return std::move(status).error();
    return t->out();
  }

  // One server lives for the whole test, so requests_to() and request_count() see every request
  // made through any context.
  FakeBrivel server_;
};

TEST_F(WhoamiRunTest, AsksWithTheTokenAndTheLatestVersionAndPrintsATable) {
  auto out = run(Args{});
  ASSERT_TRUE(out) << out.error().message();
  // Each label is padded to one width before its value, and the rows come in the order name, ID,
  // type, email.
  EXPECT_EQ(*out, "Name         Ada\nID           u1\nType         person\nEmail        ada@example.com\n");
  auto me = server_.requests_to("/v1/users/me");
  ASSERT_EQ(me.size(), 1u);
  EXPECT_EQ(me[0].header("authorization"), "Bearer tok");
  EXPECT_EQ(me[0].header("brivel-version"), "2026-03-11");
}

TEST_F(WhoamiRunTest, PlainWhenAskedOrWhenStandardOutputIsNoTerminal) {
  // Args here are json, plain, version in that order. The plain flag and a non-terminal stdout
  // give the same tab-separated line: id, name, type, email, then five more tabs with nothing
  // between them.
  EXPECT_EQ(run(Args{false, true, std::nullopt}).value(), "u1\tAda\tperson\tada@example.com\t\t\t\t\t\n");
  EXPECT_EQ(run(Args{}, false).value(), "u1\tAda\tperson\tada@example.com\t\t\t\t\t\n");
}

TEST_F(WhoamiRunTest, JsonPrintsTheRawAnswerWithAnExplicitVersion) {
  server_.route("GET", "/v1/users/me", FakeResponse::json(200, R"({"name":"","z":[1],"a":null})"));
  auto out = run(Args{true, false, std::string("2025-09-03")});
  ASSERT_TRUE(out) << out.error().message();
  // JSON mode pretty-prints the raw body with two-space indents and sorted keys (a, name, z),
  // keeps the null and the empty name, and does not demand an id.
  EXPECT_EQ(*out, "{\n  \"a\": null,\n  \"name\": \"\",\n  \"z\": [\n    1\n  ]\n}\n");
  // An explicit version means the docs spec is never requested.
  EXPECT_EQ(server_.requests_to("/docs/openapi.json").size(), 0u);
  EXPECT_EQ(server_.requests_to("/v1/users/me").at(0).header("brivel-version"), "2025-09-03");
}

TEST_F(WhoamiRunTest, AnAnswerWithoutIdentityFailsInTableAndPlainMode) {
  // With no id in the answer, table and plain modes both fail with exit code 5, while JSON mode
  // printed a similar body above.
  server_.route("GET", "/v1/users/me", FakeResponse::json(200, R"({"name":"","object":"user"})"));
  for (bool plain : {false, true}) {
    auto out = run(Args{false, plain, std::nullopt});
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error().message(), "Unexpected /v1/users/me response.");
    EXPECT_EQ(error::exit_code(out.error()), 5);
  }
}

TEST_F(WhoamiRunTest, ARejectedTokenIsTheAuthenticationError) {
  // A 401 gives exit code 4, and the message embeds the server's own message field after the path.
  server_.route("GET", "/v1/users/me", FakeResponse::json(401, R"({"message":"Token expired."})"));
  auto out = run(Args{});
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().message(), "Failed to fetch /v1/users/me: Token expired.");
  EXPECT_EQ(error::exit_code(out.error()), 4);
}

TEST_F(WhoamiRunTest, AVersionThatCannotBeResolvedEndsBeforeTheRequest) {
  // The spec's HTTP status text is nested inside the version error, and the users/me request is
  // never made.
  server_.route("GET", "/docs/openapi.json", FakeResponse::text(500, "oops"));
  auto out = run(Args{});
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().message(),
            "Failed to determine the latest Brivel-Version header: Failed to fetch OpenAPI spec: 500 Internal Server Error");
  EXPECT_EQ(server_.requests_to("/v1/users/me").size(), 0u);
}

TEST_F(WhoamiRunTest, ADocsHostThatIsDownFallsBackToTheStaleCacheWithOneWarning) {
  auto t = make();
  // The cache file sits under home/cache/public-api, with a name derived from the docs base URL,
  // so it matches the URL the command is pointed at.
  const auto cache = t->home() / "cache" / "public-api" /
                     public_api::openapi_cache_file_name(server_.base_url() + "/docs");
  testing::write_file(cache, R"({"components":{"parameters":{"brivelVersion":{"schema":{"enum":["2025-09-03"]}}}}})");
  // Three hours later the cached spec is stale. With the live fetch answering 503, its version is
  // still used, and exactly one warning line goes to stderr.
  t->clock().advance(std::chrono::hours(3));
  server_.route("GET", "/docs/openapi.json", FakeResponse::text(503, "down"));

  Status status = whoami::run(t->ctx(), Args{});
  ASSERT_TRUE(status) << status.error().message();
  EXPECT_EQ(t->err(),
            "warning: Falling back to a stale cached OpenAPI spec because the live spec could not be fetched.\n");
  EXPECT_EQ(server_.requests_to("/v1/users/me").at(0).header("brivel-version"), "2025-09-03");
}

TEST_F(WhoamiRunTest, WithoutATokenNothingIsAsked) {
  // Built without make(), so there is no token variable and no workspace. The run stops before
  // contacting the server, and request_count() stays zero.
  TestContext t({.stdout_tty = true});
  t.env().set("BRIVEL_API_BASE_URL", server_.base_url());
  Status status = whoami::run(t.ctx(), Args{});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "No workspace selected.");
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(WhoamiRunTest, TheSavedTokenOfTheDefaultWorkspaceIsUsed) {
  auto t = make();
  t->env().unset("BRIVEL_API_TOKEN");
  t->env().set("BRIVEL_WORKSPACE_ID", "ws-1");
  // With the token variable unset and a workspace chosen through BRIVEL_WORKSPACE_ID, the token
  // saved under that workspace ID becomes the bearer token.
  t->tokens().tokens["ws-1"] = "saved";
  ASSERT_TRUE(whoami::run(t->ctx(), Args{}));
  EXPECT_EQ(server_.requests_to("/v1/users/me").at(0).header("authorization"), "Bearer saved");
}

}  // namespace
}  // namespace brv::commands::whoami::whoami_test
