// The sign-in calls against a real local server, with a
// fake clock so the redeem schedule costs no real time.
#include "api/sign_in_calls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <variant>

#include "error/cli_error.h"
#include "platform/clock.h"
#include "records/field_table.h"
#include "support/api_clients.h"
#include "support/fake_brivel.h"

namespace brv::api {
namespace {

using namespace std::chrono_literals;
using testing::FakeBrivel;
using testing::FakeResponse;

// Holds the three fields that start_login needs. The first test splices an extra field in front of
// them by dropping the opening brace.
constexpr const char* kInitBody = R"({"sessionId":"s-1","verificationCode":"ABCD-1234","browserUrl":"https://b/x"})";
// A confirmed answer needs token, spaceId and spaceName; without spaceName the redeem becomes a
// parse failure.
constexpr const char* kConfirmed = R"({"status":"confirmed","token":"tok","spaceId":"ws-1","spaceName":"One"})";
constexpr const char* kPending = R"({"status":"pending"})";

// Starts a server and lets it close, returning its URL as an address with nothing behind it.
std::string dead_base_url() {
  FakeBrivel gone;
  return gone.base_url();
}

class SignInCallsTest : public ::testing::Test {
protected:
  // Every redeem targets session s-1 on the fixture server and waits through the fake clock, so
  // pauses are recorded in clock_.sleeps() and cost no real time.
  Result<records::LoginRedeemResponse> redeem() { return redeem_login(client_, server_.base_url(), "s-1", clock_); }

  FakeBrivel server_;
  // Built with the real login timeout; the timeout tests replace it with a 200 ms client before
  // calling.
  HttpClient client_ = testing::http_client(std::chrono::milliseconds(kLoginClientTimeout));
  platform::FakeClock clock_;
};

// The extra field in the answer is ignored. The request is "{}" with a JSON content type and no
// authorization header.
TEST_F(SignInCallsTest, StartLoginPostsAnEmptyObjectWithoutAToken) {
  server_.route("POST", kLoginInitPath, FakeResponse::json(200, R"({"extra": 1, )" + std::string(kInitBody + 1)));
  auto session = start_login(client_, server_.base_url());
  ASSERT_TRUE(session) << session.error().message();
  EXPECT_EQ(session->session_id, "s-1");
  EXPECT_EQ(session->verification_code, "ABCD-1234");
  EXPECT_EQ(session->browser_url, "https://b/x");

  auto sent = server_.requests_to(kLoginInitPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].body, "{}");
  EXPECT_EQ(sent[0].header("content-type"), std::optional<std::string>("application/json"));
  EXPECT_EQ(sent[0].header("authorization"), std::nullopt);
}

// Init failures keep the body text exactly as sent after the status, so an empty body leaves a
// trailing space and " odd\n" is not trimmed. A bad or incomplete 200 body is a Network parse
// error. None of them carries a hint or status, and each exits with 5.
TEST_F(SignInCallsTest, StartLoginFailures) {
  struct Case {
    FakeResponse answer;
    CliError::Kind kind;
    std::string message;
  };
  const std::vector<Case> cases = {
      {FakeResponse::text(403, ""), CliError::Kind::Api, "Login init failed: 403 Forbidden "},
      {FakeResponse::text(599, " odd\n"), CliError::Kind::Api, "Login init failed: 599 <unknown status code>  odd\n"},
      {FakeResponse::json(200, R"({"sessionId":"s","verificationCode":"c"})"), CliError::Kind::Network,
       "Failed to parse login init response"},
      {FakeResponse::json(200, "not json"), CliError::Kind::Network, "Failed to parse login init response"},
  };
  for (const auto& c : cases) {
    server_.route("POST", kLoginInitPath, c.answer);
    auto session = start_login(client_, server_.base_url());
    ASSERT_FALSE(session) << c.message;
    EXPECT_EQ(session.error().kind(), c.kind) << c.message;
    EXPECT_EQ(session.error().message(), c.message);
    EXPECT_EQ(session.error().hint(), std::nullopt);
    EXPECT_EQ(session.error().status(), std::nullopt);
    EXPECT_EQ(error::exit_code(session.error()), 5);
  }
  // The parse failure carries the reader's reason.
  server_.route("POST", kLoginInitPath, FakeResponse::json(200, R"({"sessionId":"s","verificationCode":"c"})"));
  auto missing = start_login(client_, server_.base_url());
  // The parse error's source text names the missing field.
  ASSERT_NE(missing.error().source(), nullptr);
  EXPECT_NE(missing.error().source()->text().find("missing field `browserUrl`"), std::string::npos);
}

// A malformed URL and a closed port both fail before reaching the server. Init and redeem each use
// their own message. No sleep is recorded, because a failed send is not retried.
TEST_F(SignInCallsTest, UnsendableRequestsFailWithTheirOwnTexts) {
  server_.route("POST", kLoginInitPath, FakeResponse::json(200, kInitBody));
  for (const std::string& base : {std::string("not a url"), dead_base_url()}) {
    auto started = start_login(client_, base);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().kind(), CliError::Kind::Network);
    EXPECT_EQ(started.error().message(), "Failed to start login");

    auto redeemed = redeem_login(client_, base, "s-1", clock_);
    ASSERT_FALSE(redeemed);
    EXPECT_EQ(redeemed.error().kind(), CliError::Kind::Network);
    EXPECT_EQ(redeemed.error().message(), "Login redeem request failed");
  }
  EXPECT_EQ(server_.request_count(), 0u);
  EXPECT_TRUE(clock_.sleeps().empty()) << "a refused connection is not retried";
}

// Two pending answers, one of them with an extra field, and then a confirmation cost three
// requests and two 2-second sleeps. Every request posts the session id without authorization.
TEST_F(SignInCallsTest, RedeemAsksAgainEveryTwoSecondsWhilePending) {
  server_.route("POST", kLoginRedeemPath,
                std::vector<FakeResponse>{FakeResponse::json(200, kPending),
                                          FakeResponse::json(200, R"({"note": 1, "status":"pending"})"),
                                          FakeResponse::json(200, kConfirmed)});
  auto answer = redeem();
  ASSERT_TRUE(answer) << answer.error().message();
  const auto* confirmed = std::get_if<records::LoginRedeemConfirmed>(&*answer);
  ASSERT_NE(confirmed, nullptr);
  EXPECT_EQ(confirmed->token, "tok");
  EXPECT_EQ(confirmed->space_id, "ws-1");
  EXPECT_EQ(confirmed->space_name, "One");
  EXPECT_EQ(clock_.sleeps(), (std::vector<platform::Clock::Duration>{2s, 2s}));

  auto sent = server_.requests_to(kLoginRedeemPath);
  ASSERT_EQ(sent.size(), 3u);
  for (const auto& request : sent) {
    EXPECT_EQ(request.body, R"({"sessionId":"s-1"})");
    EXPECT_EQ(request.header("content-type"), std::optional<std::string>("application/json"));
    EXPECT_EQ(request.header("authorization"), std::nullopt);
  }
}

// When every answer is pending, the redeem returns Expired as a value rather than as an error.
TEST_F(SignInCallsTest, RedeemGivesUpAsExpiredAfterThreeHundredSeconds) {
  server_.route("POST", kLoginRedeemPath, FakeResponse::json(200, kPending));
  auto answer = redeem();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(std::holds_alternative<records::LoginRedeemExpired>(*answer));
  // Attempts at 0, 2, ..., 300 seconds: the one at 300 is the last.
  EXPECT_EQ(server_.requests_to(kLoginRedeemPath).size(), 151u);
  EXPECT_EQ(clock_.sleeps().size(), 150u);
}

// An expired status ends the loop after the first request; the extra field is ignored.
TEST_F(SignInCallsTest, RedeemPassesAnExpiredAnswerOn) {
  server_.route("POST", kLoginRedeemPath, FakeResponse::json(200, R"({"status":"expired","why":"late"})"));
  auto answer = redeem();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(std::holds_alternative<records::LoginRedeemExpired>(*answer));
  EXPECT_EQ(server_.request_count(), 1u);
}

// The first answer arrives after 600 ms against a 200 ms client timeout. The timeout is treated
// like a pending answer: one 2-second sleep follows, and the second attempt confirms.
TEST_F(SignInCallsTest, RedeemRetriesATimedOutAttemptWithinTheWindow) {
  client_ = testing::http_client(200ms);
  server_.route("POST", kLoginRedeemPath,
                std::vector<FakeResponse>{FakeResponse::json(200, kPending).after(600ms),
                                          FakeResponse::json(200, kConfirmed)});
  auto answer = redeem();
  ASSERT_TRUE(answer) << answer.error().message();
  EXPECT_TRUE(std::holds_alternative<records::LoginRedeemConfirmed>(*answer));
  EXPECT_EQ(clock_.sleeps(), (std::vector<platform::Clock::Duration>{2s}));
}

TEST_F(SignInCallsTest, ATimeoutAfterTheWindowEndsAsExpiredWithoutAnotherAttempt) {
  client_ = testing::http_client(200ms);
  // The handler moves the fake clock past the 300-second window before answering late. The
  // timed-out attempt therefore ends as expired, with no sleep and no further request.
  server_.route("POST", kLoginRedeemPath, [this](const testing::LoggedRequest&) {
    clock_.advance(301s);
    return FakeResponse::json(200, kPending).after(600ms);
  });
  auto answer = redeem();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(std::holds_alternative<records::LoginRedeemExpired>(*answer));
  EXPECT_EQ(server_.request_count(), 1u);
  EXPECT_TRUE(clock_.sleeps().empty());
}

TEST_F(SignInCallsTest, ALateConfirmationStillCounts) {
  // A confirmation is accepted even when the fake clock has passed the window during the request.
  server_.route("POST", kLoginRedeemPath, [this](const testing::LoggedRequest&) {
    clock_.advance(400s);
    return FakeResponse::json(200, kConfirmed);
  });
  auto answer = redeem();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(std::holds_alternative<records::LoginRedeemConfirmed>(*answer));
}

// A server error, a status in another case, a confirmed answer missing spaceName, and a body with
// no status each fail after exactly one request, with no sleep.
TEST_F(SignInCallsTest, RedeemFailuresAreNotRetried) {
  struct Case {
    FakeResponse answer;
    CliError::Kind kind;
    std::string message;
  };
  const std::vector<Case> cases = {
      {FakeResponse::text(500, "boom"), CliError::Kind::Api, "Login redeem failed: 500 Internal Server Error boom"},
      {FakeResponse::json(200, R"({"status":"Expired"})"), CliError::Kind::Network,
       "Failed to parse login redeem response"},
      {FakeResponse::json(200, R"({"status":"confirmed","token":"t","spaceId":"w"})"), CliError::Kind::Network,
       "Failed to parse login redeem response"},
      {FakeResponse::json(200, R"({"token":"t"})"), CliError::Kind::Network, "Failed to parse login redeem response"},
  };
  for (const auto& c : cases) {
    // Clearing the log makes request_count cover only this case's request.
    server_.clear_log();
    server_.route("POST", kLoginRedeemPath, c.answer);
    auto answer = redeem();
    ASSERT_FALSE(answer) << c.message;
    EXPECT_EQ(answer.error().kind(), c.kind);
    EXPECT_EQ(answer.error().message(), c.message);
    EXPECT_EQ(server_.request_count(), 1u) << c.message;
  }
  EXPECT_TRUE(clock_.sleeps().empty());
}

// Among the fields of the confirmed record's description, only token is marked secret.
TEST(SignInRecordsTest, TheRedeemedTokenIsASecretField) {
  // The null pointer only selects the record type for record_desc.
  const records::LoginRedeemConfirmed* none = nullptr;
  for (const auto& field : records::record_desc(none).fields) {
    EXPECT_EQ(field.secret, field.name == "token") << field.name;
  }
}

}  // namespace
}  // namespace brv::api
