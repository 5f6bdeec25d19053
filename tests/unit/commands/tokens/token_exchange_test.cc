// The exchange's endpoint, form, error mapping and expiry note, and the
// exchange itself against a local server.
#include "commands/tokens/token_exchange.h"

#include <gtest/gtest.h>

#include "api/http_client.h"
#include "error/cli_error.h"
#include "support/api_clients.h"
#include "support/fake_brivel.h"
#include "support/signing_keys.h"

namespace brv::commands::tokens {
namespace {

using testing::FakeBrivel;
using testing::FakeResponse;

TEST(TokenExchangeTest, EndpointDropsEveryTrailingSlash) {
  EXPECT_EQ(token_endpoint_url("https://api.example"), "https://api.example/v1/oauth/token");
  EXPECT_EQ(token_endpoint_url("https://api.example//"), "https://api.example/v1/oauth/token");
  EXPECT_EQ(token_endpoint_url("https://api.example/base/"), "https://api.example/base/v1/oauth/token");
}

TEST(TokenExchangeTest, FormFieldsInOrderAndEncoded) {
  const std::string form = token_exchange_form("tok en+/", "a.b.c");
  EXPECT_EQ(form,
            "grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Atoken-exchange&subject_token=tok+en%2B%2F&"
            "subject_token_type=urn%3Aietf%3Aparams%3Aoauth%3Atoken-type%3Aaccess_token&"
            "client_assertion_type=urn%3Aietf%3Aparams%3Aoauth%3Aclient-assertion-type%3Ajwt-bearer&"
            "client_assertion=a.b.c");
}

TEST(TokenExchangeTest, ExpiryNoteInNearestWholeDays) {
  const std::pair<std::optional<std::uint64_t>, std::string> cases[] = {
      {std::nullopt, "The new token doesn't expire."},
      {86'400, "The new token expires in 1 day."},
      {43'200, "The new token expires in 1 day."},
      {129'599, "The new token expires in 1 day."},
      {129'600, "The new token expires in 2 days."},
      {43'199, "The new token expires in 0 days."},
      {3'600, "The new token expires in 0 days."},
      {UINT64_MAX, "The new token expires in 213503982334601 days."},
  };
  for (const auto& [seconds, note] : cases) EXPECT_EQ(new_token_expiry_note(seconds), note);
}

TEST(TokenExchangeTest, ErrorsByCodeAndStatus) {
  struct Case {
    std::uint16_t status;
    OauthErrorBody body;
    std::string message;
    std::optional<std::string> hint;
    int exit;
  };
  const Case cases[] = {
      {401, {"invalid_client", std::nullopt}, "Token exchange failed (invalid_client).", std::string(kInvalidClientHint), 4},
      {401, {"invalid_client", "bad key"}, "Token exchange failed (invalid_client): bad key", std::string(kInvalidClientHint), 4},
      {400, {"invalid_grant", "expired"}, "Token exchange failed (invalid_grant): expired", std::nullopt, 5},
      {400, {"invalid_grant", std::nullopt}, "Token exchange failed (invalid_grant).", std::nullopt, 5},
      {503, {}, "Token exchange failed (HTTP 503).", std::string(kRetryHint), 5},
      {500, {"server_error", std::nullopt}, "Token exchange failed (server_error).", std::string(kRetryHint), 5},
  };
  for (const Case& c : cases) {
    const CliError error = token_exchange_error(c.status, c.body);
    EXPECT_EQ(error.message(), c.message);
    EXPECT_EQ(error.hint(), c.hint) << c.message;
    EXPECT_EQ(error::exit_code(error), c.exit) << c.message;
    if (c.exit == 5) {
      EXPECT_EQ(error.status(), c.status);
    }
  }
}

class ExchangeTest : public ::testing::Test {
protected:
  Result<ExchangedToken> exchange(const std::string& url) {
    return exchange_token(testing::http_client(), brv::api::Tracer(), url, "old", "a.b.c");
  }
  FakeBrivel server_;
  std::string url_ = server_.url("/v1/oauth/token");
};

TEST_F(ExchangeTest, PostsTheFormWithoutCredentialsAndReadsTheToken) {
  server_.route("POST", "/v1/oauth/token", FakeResponse::json(200, R"({"access_token":"new","expires_in":60,"x":1})"));
  auto token = exchange(url_);
  ASSERT_TRUE(token) << token.error().message();
  EXPECT_EQ(token->access_token, "new");
  EXPECT_EQ(token->expires_in, 60u);
  auto sent = server_.requests_to("/v1/oauth/token");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("content-type"), "application/x-www-form-urlencoded");
  EXPECT_FALSE(sent[0].header("authorization"));
  EXPECT_FALSE(sent[0].header("brivel-version"));
  EXPECT_EQ(testing::parse_form(sent[0].body)[1], (std::pair<std::string, std::string>("subject_token", "old")));
}

TEST_F(ExchangeTest, AnswersThatAreNotAToken) {
  server_.route("POST", "/v1/oauth/token", FakeResponse::json(200, R"({"expires_in":60})"));
  auto missing = exchange(url_);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "Failed to parse the token exchange response");
  EXPECT_EQ(error::exit_code(missing.error()), 5);

  server_.route("POST", "/v1/oauth/token",
                FakeResponse::json(400, R"({"error":"a","error":"b"})"));
  EXPECT_EQ(exchange(url_).error().message(), "Token exchange failed (HTTP 400).");

  server_.route("POST", "/v1/oauth/token", FakeResponse::json(200, R"({"access_token":"n","expires_in":null})"));
  auto lasting = exchange(url_);
  ASSERT_TRUE(lasting);
  EXPECT_FALSE(lasting->expires_in);
}

TEST_F(ExchangeTest, UnreachableAndUnbuildable) {
  auto bad = exchange("not a url/v1/oauth/token");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "Failed to build the token exchange request");
  EXPECT_FALSE(bad.error().hint());
  EXPECT_EQ(error::exit_code(bad.error()), 5);

  auto closed = exchange("http://127.0.0.1:1/v1/oauth/token");
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error().message(), "Failed to reach the token exchange endpoint");
  EXPECT_EQ(closed.error().hint(), std::string(kRetryHint));
  EXPECT_NE(closed.error().source(), nullptr);
}

}  // namespace
}  // namespace brv::commands::tokens
