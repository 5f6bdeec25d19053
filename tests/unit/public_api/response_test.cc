/*
 * Checks how responses from a fake HTTP server become command-line errors or values. It covers
 * map_public_api_error for failure and success statuses, read_json_response for bodies, and the
 * get_text and get_current_user helpers that send, map and read in one call. Each test routes a
 * canned response at a path, opens a GET to it, and hands the open response to the function under
 * test. Errors are compared on kind, exact message, kept status, hint and the exit code derived
 * from them.
 */
#include "public_api/response.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "public_api/current_user.h"
#include "support/api_clients.h"
#include "support/fake_brivel.h"

namespace brv::public_api {
namespace {

using testing::FakeBrivel;
using testing::FakeResponse;

class PublicApiResponseTest : public ::testing::Test {
protected:
  PublicApiResponseTest() {
  }

  // Routes response at GET /r, opens that URL and returns the response with its body still unread.
  // The table test calls this in a loop with the same path and expects each case's own response,
  // so routing /r again must replace the earlier answer.
  api::OpenResponse answer(FakeResponse response) {
    server_.route("GET", "/r", std::move(response));
    api::HttpRequest request;
    request.url = server_.url("/r");
    auto open = client_.open(std::move(request));
    // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a helper that
    // returns a value.
    EXPECT_TRUE(open);
    return std::move(open).value();
  }

  FakeBrivel server_;
  api::HttpClient client_ = testing::http_client();
};

// Message rules for failures other than 401. A JSON object whose message is a string gives "ctx
// (status reason code): message"; the code is left out when absent, extra keys and surrounding
// spaces are ignored, and an empty message is still used. Any other body, including a non-string
// message or a top-level array, is quoted raw after "ctx: status reason". An empty body ends after
// the reason, and 599, which has no reason phrase, reads "<unknown status code>".
TEST_F(PublicApiResponseTest, MapsFailureStatusesToMessagesQuotingTheBody) {
  struct Case {
    FakeResponse response;
    std::string message;
  };
  const std::string ctx = "Public API request failed";
  Case cases[] = {
      {FakeResponse::json(400, R"({"code":"bad_input","message":"body failed validation"})"),
       ctx + " (400 Bad Request bad_input): body failed validation"},
      {FakeResponse::json(404, R"( {"message":"no such page","extra":1} )"), ctx + " (404 Not Found): no such page"},
      {FakeResponse::json(409, R"({"code":"c","message":""})"), ctx + " (409 Conflict c): "},
      {FakeResponse::text(502, "<html>\n<body>Bad gateway</body>\n</html>\n"),
       ctx + ": 502 Bad Gateway <html>\n<body>Bad gateway</body>\n</html>\n"},
      {FakeResponse::empty(500), ctx + ": 500 Internal Server Error"},
      {FakeResponse::empty(599), ctx + ": 599 <unknown status code>"},
      {FakeResponse::json(400, R"({"code":"x","message":5})"), ctx + R"(: 400 Bad Request {"code":"x","message":5})"},
      {FakeResponse::json(400, R"([{"message":"m"}])"), ctx + R"(: 400 Bad Request [{"message":"m"}])"},
      {FakeResponse::text(500, "bad \xff byte"), ctx + ": 500 Internal Server Error bad \xef\xbf\xbd byte"},
  };
  for (Case& c : cases) {
    const int status = c.response.status;
    auto mapped = map_public_api_error(answer(c.response), ctx, api::Tracer());
    ASSERT_FALSE(mapped) << status;
    EXPECT_EQ(mapped.error().kind(), CliError::Kind::Api);
    // A raw body is quoted as valid UTF-8: the lone 0xff byte in the last case comes back as the
    // replacement character.
    EXPECT_EQ(mapped.error().message(), c.message);
    EXPECT_EQ(mapped.error().status(), status);
    EXPECT_EQ(mapped.error().hint(), std::nullopt);
    // Api errors give exit code 5, against 4 for the authentication errors below.
    EXPECT_EQ(error::exit_code(mapped.error()), 5);
  }
}

// A 401 is an Auth error whatever its body. Its message is the context plus the JSON message, or
// "unauthorized" when there is none, with no status or code in parentheses, and it carries the
// sign-in hint.
TEST_F(PublicApiResponseTest, Status401IsTheAuthenticationErrorWithTheSignInHint) {
  struct Case {
    FakeResponse response;
    const char* message;
  };
  for (Case c : {Case{FakeResponse::json(401, R"({"code":"expired","message":"Token expired."})"),
                      "Public API request failed: Token expired."},
                 Case{FakeResponse::empty(401), "Public API request failed: unauthorized"}}) {
    auto mapped = map_public_api_error(answer(c.response), "Public API request failed", api::Tracer());
    ASSERT_FALSE(mapped);
    EXPECT_EQ(mapped.error().kind(), CliError::Kind::Auth);
    EXPECT_EQ(mapped.error().message(), c.message);
    EXPECT_EQ(mapped.error().hint(), "Set BRIVEL_API_TOKEN, or run `brv login` to reuse a saved workspace token.");
    EXPECT_EQ(error::exit_code(mapped.error()), 4);
  }
}

// A 2xx answer passes through with its body unread, so read_json_response can still parse it
// afterwards.
TEST_F(PublicApiResponseTest, ASuccessPassesWithItsBodyUnread) {
  auto mapped = map_public_api_error(answer(FakeResponse::json(201, R"({"id":"p1"})")), "ctx", api::Tracer());
  ASSERT_TRUE(mapped);
  auto value = read_json_response(std::move(mapped).value(), "Failed to parse the create page response", api::Tracer());
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, nlohmann::json({{"id", "p1"}}));
}

// An empty 204 body, two concatenated values, and a string holding an invalid UTF-8 byte all fail
// as Json errors whose message is only the context; the parser's own error is kept as the source,
// not in the text.
TEST_F(PublicApiResponseTest, ABodyThatIsNotOneJsonValueIsAJsonErrorWithTheContext) {
  for (FakeResponse response : {FakeResponse::empty(204), FakeResponse::json(200, "{} {}"),
                                FakeResponse::json(200, "{\"a\":\"\xff\"}")}) {
    auto value = read_json_response(answer(response), "Failed to parse the create page response", api::Tracer());
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error().kind(), CliError::Kind::Json);
    EXPECT_EQ(value.error().message(), "Failed to parse the create page response");
    EXPECT_NE(value.error().source(), nullptr);
  }
}

// get_text returns the body with invalid bytes replaced. Unlike map_public_api_error, it writes a
// failure status as "ctx: 404 Not Found" with no body and keeps no status on the error.
TEST_F(PublicApiResponseTest, GetTextReadsTextAndQuotesAFailureStatusWithoutKeepingIt) {
  server_.route("GET", "/doc.md", FakeResponse::text(200, "# Title\n\xff"));
  auto text = get_text(client_, server_.url("/doc.md"), "Failed to fetch endpoint docs");
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "# Title\n\xef\xbf\xbd");

  auto missing = get_text(client_, server_.url("/nope"), "Failed to fetch endpoint docs");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), CliError::Kind::Api);
  EXPECT_EQ(missing.error().message(), "Failed to fetch endpoint docs: 404 Not Found");
  EXPECT_EQ(missing.error().status(), std::nullopt);

  // The test expects a connection to port 1 on the loopback address to fail, giving a Network
  // error with only the context as message and a source set.
  auto down = get_text(client_, "http://127.0.0.1:1/x", "Failed to fetch endpoint docs");
  ASSERT_FALSE(down);
  EXPECT_EQ(down.error().kind(), CliError::Kind::Network);
  EXPECT_EQ(down.error().message(), "Failed to fetch endpoint docs");
  ASSERT_NE(down.error().source(), nullptr);
}

// The base URL ends in two slashes, yet the request is logged under /v1/users/me, so extra
// trailing slashes on the base do not reach the path. The token goes out as a Bearer authorization
// header and the version string unchanged.
TEST_F(PublicApiResponseTest, GetCurrentUserSendsTokenAndVersionAndReadsTheAnswer) {
  server_.route("GET", "/v1/users/me", FakeResponse::json(200, R"({"id":"u1","type":"person"})"));
  auto user = get_current_user(client_, api::Tracer(), server_.base_url() + "//", "tok", "2025-09-03");
  ASSERT_TRUE(user) << user.error().message();
  EXPECT_EQ((*user)["id"], "u1");
  auto logged = server_.requests_to("/v1/users/me").at(0);
  EXPECT_EQ(logged.method, "GET");
  EXPECT_EQ(logged.header("authorization"), "Bearer tok");
  EXPECT_EQ(logged.header("brivel-version"), "2025-09-03");
}

// The helper supplies its own contexts: "Failed to fetch /v1/users/me" for status and network
// failures, and "Failed to parse the /v1/users/me response" for a 200 whose body is not JSON. A
// 401 whose body is an empty object has no message, so it falls back to "unauthorized".
TEST_F(PublicApiResponseTest, GetCurrentUserNamesItsOwnContexts) {
  struct Case {
    FakeResponse response;
    CliError::Kind kind;
    const char* message;
  };
  for (Case c : {Case{FakeResponse::json(401, "{}"), CliError::Kind::Auth, "Failed to fetch /v1/users/me: unauthorized"},
                 Case{FakeResponse::json(403, R"({"code":"forbidden","message":"no"})"), CliError::Kind::Api,
                      "Failed to fetch /v1/users/me (403 Forbidden forbidden): no"},
                 Case{FakeResponse::text(200, "<html>"), CliError::Kind::Json,
                      "Failed to parse the /v1/users/me response"}}) {
    server_.route("GET", "/v1/users/me", c.response);
    auto user = get_current_user(client_, api::Tracer(), server_.base_url(), "tok", "v");
    ASSERT_FALSE(user);
    EXPECT_EQ(user.error().kind(), c.kind);
    EXPECT_EQ(user.error().message(), c.message);
  }
  auto down = get_current_user(client_, api::Tracer(), "http://127.0.0.1:1", "tok", "v");
  ASSERT_FALSE(down);
  EXPECT_EQ(down.error().kind(), CliError::Kind::Network);
  EXPECT_EQ(down.error().message(), "Failed to fetch /v1/users/me");

  auto bad_token = get_current_user(client_, api::Tracer(), server_.base_url(), "a\rb", "v");
  ASSERT_FALSE(bad_token);
  EXPECT_EQ(bad_token.error().message(), "Failed to build /v1/users/me request");

  // "nope" is not an absolute URL. Only the prefix is checked, since the parser's reason follows
  // it; rfind from position 0 returns 0 only when the message starts with the prefix.
  auto bad_url = get_current_user(client_, api::Tracer(), "nope", "tok", "v");
  ASSERT_FALSE(bad_url);
  EXPECT_EQ(bad_url.error().message().rfind("Failed to construct the public API request URL: ", 0), 0u);
}

}  // namespace
}  // namespace brv::public_api
