// Every kind of request the program sends goes through the one exchange
// step. Sent through a context under --verbose whose standard error is
// captured, none of them shows the bearer token: the calls that are traced
// show the Authorization header redacted, the others are not traced at all.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "api/endpoint_calls.h"
#include "api/presigned_upload.h"
#include "api/sign_in_calls.h"
#include "commands/api_session.h"
#include "commands/tokens/token_exchange.h"
#include "public_api/api_version.h"
#include "public_api/request.h"
#include "support/fake_brivel.h"
#include "support/test_context.h"

namespace brv::commands {
namespace {

using testing::FakeBrivel;
using testing::FakeResponse;
using testing::TestContext;

// Each test searches standard error or the received headers for this exact text, so it must not
// reach the output by any other route.
constexpr const char* kToken = "tok_SECRET_1234";
// The only enum value equals the version that the public kind sets on its request, and the OpenAPI
// fetch kind receives this spec from the docs route.
constexpr const char* kSpec = R"({"components":{"parameters":{"brivelVersion":{"schema":{"enum":["2026-03-11"]}}}}})";

// One way of sending a request. The name labels failures through SCOPED_TRACE, and the
// unsafe-verbose test uses it to pick the two kinds expected to show the header.
struct Kind {
  const char* name;
  // Sends the request with the context; its result is not the point here.
  std::function<void(Context&, const std::string& base_url)> send;
  // Selects the branch in NoTraceShowsTheBearerToken: traced kinds must show the request and
  // response lines, and the others must leave standard error empty.
  bool traced;  // the request head shows on standard error
};

// The parameter says whether standard error counts as a terminal. The TEST_F tests share the
// routes and never read it.
class TraceRedactionTest : public ::testing::TestWithParam<bool> {
protected:
  // Every route answers with the token as well, so a leak through a response header or body is
  // caught as surely as one through the request.
  TraceRedactionTest() {
    // Every answer carries the token too, in a header and a body.
    const std::string body = std::string(R"({"workers":[],"access_token":")") + kToken + R"(","token":")" + kToken +
                             R"(","status":"confirmed","spaceId":"ws","spaceName":"W","sessionId":"s",)" +
                             R"("verificationCode":"c","browserUrl":"https://b/"})";
    // One route for each POST target the kinds reach, either through BRIVEL_BASE_URL or through
    // the base URL handed to the lambda.
    for (const char* path : {"/api/v3/workersListWorkers", "/api/v3/workersCliLoginInit",
                             "/api/v3/workersCliLoginRedeem", "/v1/oauth/token", "/v1/pages", "/upload"}) {
      // Traced kinds must show this response header lowercased and replaced by <redacted>, as the
      // check on set-cookie expects.
      server_.route("POST", path, FakeResponse::json(200, body).header("Set-Cookie", std::string("s=") + kToken));
    }
    // Reached through BRIVEL_API_DOCS_BASE_URL, which each test sets to the server's base URL plus
    // "/docs".
    server_.route("GET", "/docs/openapi.json", FakeResponse::json(200, kSpec));
  }

  // One server per test, shared by every kind in its loop, so request_count() and requests() add
  // up across kinds.
  FakeBrivel server_;
};

// Builds the list anew on each call. No lambda captures anything; each gets the context and base
// URL as arguments.
std::vector<Kind> kinds() {
  return {
      {"internal",
       [](Context& ctx, const std::string&) {
         // Token and workspace come from the environment the test sets. A failed ASSERT_TRUE
         // returns only from this lambda, not from the test.
         auto client = api_client_for(ctx);
         ASSERT_TRUE(client) << client.error().message();
         EXPECT_TRUE(brv::api::list_workers(*client));
       },
       true},
      {"public",
       [](Context& ctx, const std::string& base) {
         // The token is set on the request directly rather than read from the environment. The
         // trace comes from the context, so it follows the verbose and unsafe_verbose settings.
         public_api::PublicApiRequest request;
         request.method = "POST";
         request.path = "/v1/pages";
         request.body = nlohmann::json{{"title", "x"}};
         request.base_url = base;
         request.version = "2026-03-11";
         request.token = kToken;
         request.trace = ctx.tracer();
         EXPECT_TRUE(public_api::send_public_api_request(ctx.http(), std::move(request)));
       },
       true},
      {"sign-in",
       [](Context& ctx, const std::string& base) {
         // Both sign-in calls use the login timeout. Neither is traced, so standard error must
         // stay empty even though the answers carry the token.
         EXPECT_TRUE(brv::api::start_login(ctx.http(brv::api::kLoginClientTimeout), base));
         EXPECT_TRUE(brv::api::redeem_login(ctx.http(brv::api::kLoginClientTimeout), base, "s", ctx.clock()));
       },
       false},
      {"token exchange",
       [](Context& ctx, const std::string& base) {
         // The token is passed as an argument, yet the header test expects no Authorization header
         // on the oauth target.
         EXPECT_TRUE(tokens::exchange_token(ctx.http(), ctx.tracer(), base + "/v1/oauth/token", kToken, "a.b.c"));
       },
       true},
      {"presigned upload",
       [](Context& ctx, const std::string& base) {
         // The token goes into the upload's fields rather than a header, and the upload is not
         // traced.
         EXPECT_TRUE(brv::api::upload_source_archive_bytes(ctx.http(), base + "/upload", {{"key", kToken}}, "tgz"));
       },
       false},
      {"OpenAPI fetch",
       [](Context& ctx, const std::string&) {
         // Gets its URL from the context's environment, where the docs base URL points at the fake
         // server.
         EXPECT_TRUE(public_api::fetch_openapi_spec(ctx.http(), ctx.env(), ctx.clock()));
       },
       false},
  };
}

TEST_P(TraceRedactionTest, NoTraceShowsTheBearerToken) {
  // Each kind runs both with and without colours, so redaction is checked in both trace formats.
  const bool stderr_tty = GetParam();  // with and without colours
  for (const Kind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    // A fresh context per kind, so standard error holds only this kind's output.
    TestContext t({.stderr_tty = stderr_tty, .run = {.verbose = true}});
    t.env().set("BRIVEL_BASE_URL", server_.base_url());
    t.env().set("BRIVEL_API_DOCS_BASE_URL", server_.base_url() + "/docs");
    t.env().set("BRIVEL_API_TOKEN", kToken);
    t.env().set("BRIVEL_WORKSPACE_ID", "ws");
    // Proves the kind reached the server. A kind that failed before sending would pass the
    // redaction check without proving anything.
    const std::size_t before = server_.request_count();
    kind.send(t.ctx(), server_.base_url());
    ASSERT_GT(server_.request_count(), before) << "the request was sent";

    const std::string trace = t.err();
    EXPECT_EQ(trace.find(kToken), std::string::npos) << trace;
    // The trace goes only to standard error; standard output stays empty.
    EXPECT_EQ(t.out(), "");
    if (kind.traced) {
      EXPECT_NE(trace.find("> POST "), std::string::npos) << trace;
      EXPECT_NE(trace.find("< 200 OK"), std::string::npos) << trace;
      EXPECT_NE(trace.find("< set-cookie: <redacted>"), std::string::npos) << trace;
    } else {
      EXPECT_EQ(trace, "");
    }
  }
}

// Bool() runs the parameterised test once with false and once with true.
INSTANTIATE_TEST_SUITE_P(Colours, TraceRedactionTest, ::testing::Bool());

// Sends every kind first, then checks each request the server recorded. Only the two targets named
// below may carry an Authorization header, and there it must be exactly "Bearer " plus the token.
TEST_F(TraceRedactionTest, TheTokenIsSentOnlyWithTheCallsThatCarryIt) {
  for (const Kind& kind : kinds()) {
    TestContext t({.run = {.verbose = true}});
    t.env().set("BRIVEL_BASE_URL", server_.base_url());
    t.env().set("BRIVEL_API_DOCS_BASE_URL", server_.base_url() + "/docs");
    t.env().set("BRIVEL_API_TOKEN", kToken);
    t.env().set("BRIVEL_WORKSPACE_ID", "ws");
    kind.send(t.ctx(), server_.base_url());
  }
  for (const auto& request : server_.requests()) {
    const bool carries = request.target == "/api/v3/workersListWorkers" || request.target == "/v1/pages";
    EXPECT_EQ(request.header("authorization").has_value(), carries) << request.target;
    if (carries) {
      EXPECT_EQ(request.header("authorization"), std::string("Bearer ") + kToken);
    }
  }
}

// unsafe_verbose shows the raw header, but only for the internal and public kinds, which are the
// only ones that send it.
TEST_F(TraceRedactionTest, UnsafeVerboseShowsTheTokenOnlyWhereItIsSent) {
  for (const Kind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    TestContext t({.run = {.verbose = true, .unsafe_verbose = true}});
    t.env().set("BRIVEL_BASE_URL", server_.base_url());
    t.env().set("BRIVEL_API_DOCS_BASE_URL", server_.base_url() + "/docs");
    t.env().set("BRIVEL_API_TOKEN", kToken);
    t.env().set("BRIVEL_WORKSPACE_ID", "ws");
    kind.send(t.ctx(), server_.base_url());
    const bool shown = t.err().find(std::string("authorization: Bearer ") + kToken) != std::string::npos;
    EXPECT_EQ(shown, std::string(kind.name) == "internal" || std::string(kind.name) == "public") << t.err();
  }
}

// A default context is not verbose, so every kind must leave standard error empty.
TEST_F(TraceRedactionTest, WithoutVerboseNothingIsTraced) {
  for (const Kind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    TestContext t;
    t.env().set("BRIVEL_BASE_URL", server_.base_url());
    t.env().set("BRIVEL_API_DOCS_BASE_URL", server_.base_url() + "/docs");
    t.env().set("BRIVEL_API_TOKEN", kToken);
    t.env().set("BRIVEL_WORKSPACE_ID", "ws");
    kind.send(t.ctx(), server_.base_url());
    EXPECT_EQ(t.err(), "");
  }
}

}  // namespace
}  // namespace brv::commands
