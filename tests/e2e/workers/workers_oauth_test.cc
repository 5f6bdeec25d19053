// `brv workers oauth` against the fake service: the redirect URL and its
// fallback, the start of a flow in each form, and the token.
#include <gtest/gtest.h>

#include "e2e/workers/workers_e2e.h"
#include "support/fake_programs.h"

namespace brv::testing {
namespace {

constexpr const char* kRedirectPath = "/api/v3/workersGetOauthRedirectUri";
constexpr const char* kStartPath = "/api/v3/workersStartOauth";
constexpr const char* kTokenPath = "/api/v3/workersGetOauthToken";

constexpr const char* kMovedWarning =
    "warning: Brivel recently moved the OAuth redirect URL from brivel.app to brivel.com. If reauthorization "
    "fails, update the redirect URL in your integration to the one printed by `brv workers oauth "
    "show-redirect-url`, then re-run this command.\n";

class WorkersOauthE2eTest : public WorkersE2eTest {
protected:
  // Returns a copy of the default options with NO_COLOR=1 added, so output that is compared byte
  // for byte has no colour codes, while options_ itself stays unchanged.
  BrvRunOptions plain_env() const {
    BrvRunOptions options = options_;
    options.env.push_back({"NO_COLOR", "1"});
    return options;
  }
};

TEST_F(WorkersOauthE2eTest, RedirectUrlFromTheService) {
  // show-redirect-url prints the service's redirectUri exactly as given, and sends an empty JSON
  // object as the request body (checked below).
  server_.route("POST", kRedirectPath, FakeResponse::json(200, R"({"redirectUri":"https://cb.example/x"})"));
  auto out = run({"workers", "oauth", "show-redirect-url"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, "https://cb.example/x\n");
  auto sent = server_.requests_to(kRedirectPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, "{}");
}

TEST_F(WorkersOauthE2eTest, RedirectUrlFallsBackOnNotFound) {
  server_.route("POST", kRedirectPath, FakeResponse::json(404, R"({"message":"not here"})"));
  BrvRunOptions options = options_;
  // On a 404 the URL is built from BRIVEL_BASE_URL instead. The two trailing slashes appended here
  // come out as a single slash before workers/oauth/callback, and nothing is written to standard
  // error.
  options.env.push_back({"BRIVEL_BASE_URL", server_.base_url() + "//"});
  auto out = run({"workers", "oauth", "show-redirect-url"}, options);
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, server_.base_url() + "/workers/oauth/callback\n");
  EXPECT_EQ(out.err, "");

  // A 500 does not fall back the way the 404 does: the command fails with exit code 5, and
  // standard error starts with the lookup error (rfind at position 0 checks the prefix).
  server_.route("POST", kRedirectPath, FakeResponse::json(500, R"({"message":"boom"})"));
  auto failed = run({"workers", "oauth", "show-redirect-url"});
  EXPECT_EQ(failed.exit_code, 5);
  EXPECT_EQ(failed.err.rfind("error: Failed to get OAuth redirect URI", 0), 0u) << failed.err;
}

TEST_F(WorkersOauthE2eTest, StartJsonKeepsStandardOutputForTheAnswer) {
  server_.route("POST", kStartPath,
                FakeResponse::json(200, R"({"authorizationUrl":"https://p/auth","state":"s1"})"));
  // With --json the whole answer is pretty-printed on standard output, while the moved-URL warning
  // goes to standard error, so the JSON stays parseable when piped.
  auto out = run({"workers", "oauth", "start", "gh", "--worker-id", kWorkerId, "--json"}, plain_env());
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, "{\n  \"authorizationUrl\": \"https://p/auth\",\n  \"state\": \"s1\"\n}\n");
  EXPECT_EQ(out.err, kMovedWarning);
  auto sent = server_.requests_to(kStartPath);
  ASSERT_EQ(sent.size(), 1u);
  // The body holds the worker ID and the positional key, sent as oauthCapabilityKey, in that
  // order.
  EXPECT_EQ(sent[0].body, std::string(R"({"workerId":")") + kWorkerId + R"(","oauthCapabilityKey":"gh"})");

  // Without --json only the authorization URL is printed.
  auto plain = run({"workers", "oauth", "start", "gh", "--worker-id", kWorkerId}, plain_env());
  EXPECT_EQ(plain.out, "https://p/auth\n");
}

TEST_F(WorkersOauthE2eTest, StartTableWithABrowserThatFails) {
  server_.route("POST", kStartPath,
                FakeResponse::json(200, R"({"authorizationUrl":"https://p/auth","redirectUri":"r","state":"s1"})"));
  FakePrograms programs;
  // xdg-open is a fake that exits with 3. PATH is replaced so that the fake is found ahead of the
  // system directories.
  programs.add("xdg-open", FakeBehavior().exits(3));
  BrvRunOptions options = plain_env();
  options.env.push_back({"PATH", programs.path_with("/usr/bin:/bin")});
  auto pty = sandbox_.start_pty({"workers", "oauth", "start", "gh", "--worker-id", kWorkerId}, options);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  std::string expected = kMovedWarning;
  // Expected order: the moved warning, the browser failure with the URL, the tick line, the
  // fallback hint and the closing line. The exit code stays 0 even though the browser could not be
  // opened.
  expected += "warning: Could not open browser automatically. Please visit:\n  https://p/auth\n"
              "\u2714 Opening browser to complete OAuth flow...\n"
              "\nIf the browser did not open, visit:\n  https://p/auth\n"
              "\nAfter completing the flow in your browser, return to the CLI.\n";
  // The terminal turns each newline into a carriage return plus newline, so the expected text is
  // converted the same way; for example "a\nb" becomes "a\r\nb".
  std::string with_returns;
  for (char c : expected) {
    if (c == '\n') with_returns += '\r';
    with_returns += c;
  }
  EXPECT_EQ(pty->output(), with_returns);
  ASSERT_EQ(programs.calls("xdg-open").size(), 1u);
  // The browser helper is called exactly once, with the authorization URL as its only argument.
  EXPECT_EQ(programs.calls("xdg-open")[0].argv, std::vector<std::string>{"https://p/auth"});
}

TEST_F(WorkersOauthE2eTest, TokenForms) {
  server_.route("POST", kTokenPath,
                FakeResponse::json(200, R"({"accessToken":"secret-token","expiresAt":"2030-01-01T00:00:00Z"})"));
  auto pty = sandbox_.start_pty({"workers", "oauth", "token", "gh", "--worker-id", kWorkerId}, options_);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0);
  // On a terminal the token is shown as two rows whose labels are padded to the same width.
  EXPECT_EQ(pty->output(), "ACCESS TOKEN  secret-token\r\nEXPIRES AT    2030-01-01T00:00:00Z\r\n");

  auto plain = run({"workers", "oauth", "token", "gh", "--worker-id", kWorkerId, "--plain"});
  EXPECT_EQ(plain.out, "secret-token\n");

  // Without expiresAt, the JSON form still writes the field as null, but the terminal table drops
  // that row.
  server_.route("POST", kTokenPath, FakeResponse::json(200, R"({"accessToken":"secret-token"})"));
  auto json = run({"workers", "oauth", "token", "gh", "--worker-id", kWorkerId, "--json"});
  EXPECT_EQ(json.out, "{\n  \"accessToken\": \"secret-token\",\n  \"expiresAt\": null\n}\n");
  auto one_row = sandbox_.start_pty({"workers", "oauth", "token", "gh", "--worker-id", kWorkerId}, options_);
  ASSERT_TRUE(one_row);
  EXPECT_EQ(one_row->wait_exit(), 0);
  EXPECT_EQ(one_row->output(), "ACCESS TOKEN  secret-token\r\n");
}

TEST_F(WorkersOauthE2eTest, VerboseTraceHidesTheToken) {
  server_.route("POST", kTokenPath, FakeResponse::json(200, R"({"accessToken":"secret-token"})"));
  // -v traces the request on standard error. The trace names the endpoint but must not contain the
  // access token.
  auto out = run({"-v", "workers", "oauth", "token", "gh", "--worker-id", kWorkerId, "--plain"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.err.find("secret-token"), std::string::npos) << out.err;
  EXPECT_NE(out.err.find("workersGetOauthToken"), std::string::npos) << out.err;
}

TEST_F(WorkersOauthE2eTest, WithoutAWorkerIdNothingIsSent) {
  // Without --worker-id the command fails before any request reaches the fake server.
  auto out = run({"workers", "oauth", "token", "gh"});
  EXPECT_NE(out.exit_code, 0);
  EXPECT_NE(out.err.find("No worker ID found."), std::string::npos) << out.err;
  EXPECT_EQ(server_.request_count(), 0u);
}

}  // namespace
}  // namespace brv::testing
