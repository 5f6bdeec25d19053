/*
 * Checks reading of the three OAuth responses, and checks that an access token never shows in a
 * traced body or in a redacted record value. Reads go through read_outcome. Redaction goes through
 * redact_secret_body for raw text and through redact_secret_fields for a value made with to_value.
 */
#include "records/capabilities/oauth.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records/record_reader.h"
#include "records/record_value.h"
#include "records/secret_fields.h"
#include "unit/records/capabilities/read_outcome.h"

namespace brv::records {
namespace {

using testing::read_outcome;

TEST(OauthRead, StartResponse) {
  EXPECT_EQ(read_outcome<StartOauthResponse>(R"({"authorizationUrl":"https://p/auth","state":"s1"})"),
            R"({"authorizationUrl":"https://p/auth","state":"s1"})");
  // A null `redirectUri` is dropped from the written form, and unknown members are skipped.
  EXPECT_EQ(read_outcome<StartOauthResponse>(R"({"authorizationUrl":"a","redirectUri":null,"state":"s","x":[{}]})"),
            R"({"authorizationUrl":"a","state":"s"})");
  // `state` is required even when `redirectUri` is given.
  EXPECT_EQ(read_outcome<StartOauthResponse>(R"({"authorizationUrl":"a","redirectUri":"r"})"),
            "error: missing field `state` at line 1 column 42");
  EXPECT_EQ(read_outcome<StartOauthResponse>(R"({"authorizationUrl":"a","state":"s","state":"t"})"),
            "error: duplicate field `state` at line 1 column 43");
  // The array form is authorizationUrl, redirectUri, state: the null in the middle fills
  // `redirectUri`, and two elements fail.
  EXPECT_EQ(read_outcome<StartOauthResponse>(R"(["a",null,"s"])"),
            R"({"authorizationUrl":"a","state":"s"})");
  EXPECT_EQ(read_outcome<StartOauthResponse>(R"(["a","r"])"),
            "error: invalid length 2, expected struct StartOauthResponse with 3 elements at line 1 column 9");
}

TEST(OauthRead, TokenResponse) {
  // An empty token is accepted. `expiresAt` may be absent and is then written as null, but when
  // present it must be a string, not a number.
  EXPECT_EQ(read_outcome<GetOauthTokenResponse>(R"({"accessToken":""})"), R"({"accessToken":"","expiresAt":null})");
  EXPECT_EQ(read_outcome<GetOauthTokenResponse>(R"({"accessToken":"t","expiresAt":"2030-01-01T00:00:00Z"})"),
            R"({"accessToken":"t","expiresAt":"2030-01-01T00:00:00Z"})");
  EXPECT_EQ(read_outcome<GetOauthTokenResponse>(R"({"accessToken":"t","expiresAt":1700000000})"),
            "error: invalid type: integer `1700000000`, expected a string at line 1 column 41");
  EXPECT_EQ(read_outcome<GetOauthTokenResponse>(R"(["t","e"])"), R"({"accessToken":"t","expiresAt":"e"})");
  EXPECT_EQ(read_outcome<GetOauthTokenResponse>(R"(["t"])"),
            "error: invalid length 1, expected struct GetOauthTokenResponse with 2 elements at line 1 column 5");
}

TEST(OauthRead, RedirectUriResponse) {
  EXPECT_EQ(read_outcome<GetOauthRedirectUriResponse>(R"({"redirectUri":"https://b/cb","more":1})"),
            R"({"redirectUri":"https://b/cb"})");
  EXPECT_EQ(read_outcome<GetOauthRedirectUriResponse>(R"({})"), "error: missing field `redirectUri` at line 1 column 2");
  // `redirectUri` is required in this response, and null is refused.
  EXPECT_EQ(read_outcome<GetOauthRedirectUriResponse>(R"({"redirectUri":null})"),
            "error: invalid type: null, expected a string at line 1 column 19");
  EXPECT_EQ(read_outcome<GetOauthRedirectUriResponse>(R"([])"),
            "error: invalid length 0, expected struct GetOauthRedirectUriResponse with 1 element at line 1 column 2");
}

// What a --verbose trace of the token endpoint's body shows.
TEST(OauthTrace, TokenBodyIsRedacted) {
  const std::string token = "ya29.secret-token-value";
  const std::string body = R"({"accessToken":")" + token + R"(","expiresAt":"2030-01-01"})";
  // The token's value is replaced by "[REDACTED]", while the other members stay as they were.
  std::string traced = redact_secret_body(body);
  EXPECT_EQ(traced.find(token), std::string::npos) << traced;
  EXPECT_EQ(traced, R"({"accessToken":"[REDACTED]","expiresAt":"2030-01-01"})");

  // The key spelt with an escape is the same key.
  traced = redact_secret_body("{\"access\\u0054oken\": \"" + token + "\"}");
  EXPECT_EQ(traced, R"({"accessToken":"[REDACTED]"})");

  // A body cut short cannot be read; it is withheld whole.
  EXPECT_EQ(redact_secret_body(R"({"accessToken":")" + token), "[REDACTED body]");

  // The record written back as a value is redacted the same way.
  GetOauthTokenResponse record{token, std::nullopt};
  // to_value gives the record as a JSON value. redact_secret_fields then changes it in place and
  // returns true here, where the token member was replaced.
  nlohmann::json value = to_value(record).value();
  EXPECT_TRUE(redact_secret_fields(value));
  EXPECT_EQ(value, nlohmann::json({{"accessToken", "[REDACTED]"}, {"expiresAt", nullptr}}));
}

}  // namespace
}  // namespace brv::records
