// Answers whose head arrives together with a body that is cut off (100 bytes
// announced, 20 sent, then the connection closes): the exchange happened, so
// every command that meets one reports a failure to read the answer, never a
// failure to reach the server, and under --verbose the response's trace
// comes before the error.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "support/brv_runner.h"
#include "support/raw_http_server.h"
#include "support/signing_keys.h"
#include "support/temp_dir.h"

namespace brv::testing {
namespace {

constexpr int kRuns = 20;
constexpr const char* kCutJson = R"({"access_token":"ab)";  // 20 bytes

struct Expectation {
  std::string error;  // standard error without --verbose, exactly
  bool traced;        // whether the command traces its exchange under --verbose
};

class CutBodyTest : public ::testing::Test {
protected:
  CutBodyTest() : server_(RawHttpServer::reply(200, "OK", "application/json", 100, kCutJson)) {
    options_.env = {{"BRIVEL_BASE_URL", server_.base_url()},
                    {"BRIVEL_API_BASE_URL", server_.base_url()},
                    {"BRIVEL_API_TOKEN", "old-token"},
                    {"BRIVEL_API_VERSION", "2026-03-11"},
                    {"BRIVEL_CLIENT_ID", "client-1"}};
  }

  void expect_read_failure(const std::vector<std::string>& args, const Expectation& expected) {
    for (int run = 0; run < kRuns; ++run) {
      SCOPED_TRACE("run " + std::to_string(run));
      ProcessResult plain = sandbox_.run(args, options_);
      EXPECT_EQ(plain.exit_code, 5);
      EXPECT_EQ(plain.out, "");
      EXPECT_EQ(plain.err, expected.error);
      if (!expected.traced) continue;

      std::vector<std::string> verbose_args{"-v"};
      verbose_args.insert(verbose_args.end(), args.begin(), args.end());
      ProcessResult verbose = sandbox_.run(verbose_args, options_);
      EXPECT_EQ(verbose.exit_code, 5);
      const std::size_t status_line = verbose.err.find("< 200 OK\n< connection: close\n< content-length: 100\n");
      const std::size_t error_line = verbose.err.find(expected.error.substr(0, expected.error.find('\n') + 1));
      ASSERT_NE(status_line, std::string::npos) << verbose.err;
      ASSERT_NE(error_line, std::string::npos) << verbose.err;
      EXPECT_LT(status_line, error_line) << verbose.err;
      EXPECT_NE(verbose.err.find("\n  caused by: "), std::string::npos) << verbose.err;
    }
  }

  RawHttpServer server_;
  BrvSandbox sandbox_;
  BrvRunOptions options_;
};

TEST_F(CutBodyTest, TokenRotation) {
  TempDir keys;
  const auto key = make_ec_key(keys.path(), "ec.pem", "P-256");
  expect_read_failure({"tokens", "rotate", "--private-key", key.string()},
                      {"error: Failed to read the token exchange response\n", true});
}

TEST_F(CutBodyTest, ApiRequest) {
  expect_read_failure({"api", "/v1/users/me"}, {"error: Failed to read the public API response body\n", true});
}

TEST_F(CutBodyTest, Whoami) {
  expect_read_failure({"whoami"}, {"error: Failed to parse the /v1/users/me response\n", true});
}

TEST_F(CutBodyTest, LoginStart) {
  expect_read_failure({"login", "--no-browser"}, {"error: Failed to parse login init response\n", false});
  EXPECT_FALSE(std::filesystem::exists(sandbox_.brivel_home() / "cache" / "pending-login.json"));
}

TEST_F(CutBodyTest, LoginPollIsNotRetried) {
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  write_file(sandbox_.brivel_home() / "cache" / "pending-login.json",
             R"({"sessionId": "sess-1", "issuedAt": )" + std::to_string(now) + "}");
  server_.clear_log();
  expect_read_failure({"login", "poll"},
                      {"error: Failed to parse login redeem response\n"
                       "  hint: Run 'brv login poll' to try again, or 'brv login' to start a new session.\n",
                       false});
  // One request per run: a cut answer is not retried.
  EXPECT_EQ(server_.requests().size(), static_cast<std::size_t>(kRuns));
}

}  // namespace
}  // namespace brv::testing
