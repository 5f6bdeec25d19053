// Redirects from a hostile service: a request carrying a secret in its body
// (the token exchange, the sign-in calls) does not follow a redirect to
// another origin, and no request follows one from https down to http.
#include <gtest/gtest.h>

#include "support/brv_runner.h"
#include "support/fake_brivel.h"
#include "support/signing_keys.h"
#include "support/temp_dir.h"

namespace brv::testing {
namespace {

// Fixture for redirect tests: `server_` is the service the program is pointed at, and `other_` is
// a second fake server that plays another origin. The signing key is shared by the whole suite,
// while each test gets fresh servers and a fresh sandbox.
class HostileRedirectTest : public ::testing::Test {
protected:
  // The EC key is made once per suite and reused by every `rotate()`. `keys_` owns the directory
  // through a raw pointer, so `TearDownTestSuite` must delete it and reset it to null.
  static void SetUpTestSuite() {
    keys_ = new TempDir();
    ec_ = make_ec_key(keys_->path(), "ec.pem", "P-256");
  }
  static void TearDownTestSuite() {
    delete keys_;
    keys_ = nullptr;
  }

  // Runs `tokens rotate` against `server_` with `old-token` as the current token. That token
  // travels in the exchange's request body, as the `subject_token=old-token` check below shows, so
  // it is the secret a cross-origin redirect would leak.
  ProcessResult rotate() {
    BrvRunOptions run;
    run.env = {{"BRIVEL_API_BASE_URL", server_.base_url()},
               {"BRIVEL_CLIENT_ID", "client-1"},
               {"BRIVEL_API_TOKEN", "old-token"}};
    return sandbox_.run({"tokens", "rotate", "--private-key", ec_.string()}, run);
  }

  static TempDir* keys_;
  static std::filesystem::path ec_;
  FakeBrivel server_;
  FakeBrivel other_;
  BrvSandbox sandbox_;
};
TempDir* HostileRedirectTest::keys_ = nullptr;
std::filesystem::path HostileRedirectTest::ec_;

// 307 and 308 are both tried because these redirects keep the method and the body. Each one must
// fail with exit code 5 before anything reaches `other_`. The count of 2 on `server_` means one
// request per status and no retries.
TEST_F(HostileRedirectTest, TheTokenExchangeFollowsNoRedirectToAnotherOrigin) {
  other_.route("POST", "/steal", FakeResponse::json(200, R"({"access_token":"x","expires_in":1})"));
  for (int status : {307, 308}) {
    server_.route("POST", "/v1/oauth/token", FakeResponse::redirect(status, other_.url("/steal")));
    auto out = rotate();
    EXPECT_EQ(out.exit_code, 5) << status << ": " << out.err;
    // `rfind(prefix, 0) == 0` checks that the message begins standard error, not merely that it
    // appears somewhere.
    EXPECT_EQ(out.err.rfind("error: Failed to reach the token exchange endpoint\n", 0), 0u) << out.err;
    EXPECT_EQ(out.out, "");
  }
  EXPECT_EQ(other_.request_count(), 0u);
  EXPECT_EQ(server_.requests_to("/v1/oauth/token").size(), 2u);
}

// A same-origin redirect is followed, and the body is sent again. The single request to `token2`
// still carries `subject_token=old-token`.
TEST_F(HostileRedirectTest, TheTokenExchangeFollowsARedirectOnItsOwnOrigin) {
  server_.route("POST", "/v1/oauth/token", FakeResponse::redirect(307, server_.url("/v1/oauth/token2")));
  server_.route("POST", "/v1/oauth/token2", FakeResponse::json(200, R"({"access_token":"new","expires_in":86400})"));
  auto out = rotate();
  EXPECT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, "new\n");
  ASSERT_EQ(server_.requests_to("/v1/oauth/token2").size(), 1u);
  EXPECT_NE(server_.requests_to("/v1/oauth/token2")[0].body.find("subject_token=old-token"), std::string::npos);
}

// The sign-in start call gets the same rule: a 307 to `other_` ends with exit code 5 and no
// request there.
TEST_F(HostileRedirectTest, SignInCallsFollowNoRedirectToAnotherOrigin) {
  other_.route("POST", "/steal",
               FakeResponse::json(200, R"({"sessionId":"s","verificationCode":"C","browserUrl":"https://b.test/"})"));
  server_.route("POST", "/api/v3/workersCliLoginInit", FakeResponse::redirect(307, other_.url("/steal")));
  BrvRunOptions run;
  run.env = {{"BRIVEL_BASE_URL", server_.base_url()}};
  auto out = sandbox_.run({"login", "--no-browser"}, run);
  EXPECT_EQ(out.exit_code, 5) << out.err;
  EXPECT_EQ(out.err.rfind("error: Failed to start login\n", 0), 0u) << out.err;
  EXPECT_EQ(other_.request_count(), 0u);
}

// This is a plain test, not a fixture. `secure` serves TLS with a certificate from a test CA that
// the run trusts through `SSL_CERT_FILE`. Its 302 points at the plain-HTTP server, which must
// receive nothing, while `secure` sees exactly one request.
TEST(HostileHttpsRedirectTest, NothingFollowsARedirectFromHttpsToHttp) {
  TempDir dir;
  const TestCa ca = make_test_ca(dir.path() / "ca");
  FakeBrivel secure(FakeTlsOptions{ca.server_cert, ca.server_key, nullptr});
  FakeBrivel plain;
  plain.route("GET", "/v1/pages", FakeResponse::json(200, "{}"));
  secure.route("GET", "/v1/pages", FakeResponse::redirect(302, plain.url("/v1/pages")));
  BrvRunOptions run;
  run.env = {{"BRIVEL_API_BASE_URL", secure.base_url()},
             {"BRIVEL_API_TOKEN", "tok"},
             {"BRIVEL_API_VERSION", "2026-03-11"},
             {"SSL_CERT_FILE", ca.ca_cert.string()}};
  BrvSandbox sandbox;
  auto out = sandbox.run({"api", "v1/pages"}, run);
  EXPECT_EQ(out.exit_code, 5) << out.err;
  EXPECT_EQ(out.err.rfind("error: Failed to execute public API request\n", 0), 0u) << out.err;
  EXPECT_EQ(plain.request_count(), 0u);
  EXPECT_EQ(secure.requests_to("/v1/pages").size(), 1u);
}

}  // namespace
}  // namespace brv::testing
