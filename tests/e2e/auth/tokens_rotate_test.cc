// `brv tokens rotate` from outside: keys made by `openssl`, a local token
// endpoint that checks the form, the assertion's header and claims and its
// signature, the token file's replacement and the error answers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <mutex>

#include <nlohmann/json.hpp>

#include "support/brv_runner.h"
#include "support/fake_brivel.h"
#include "support/signing_keys.h"
#include "support/temp_dir.h"

namespace brv::testing {
namespace {

// The access token every successful fake exchange returns. Tests compare printed output and file
// contents against it.
constexpr const char* kNewToken = "new-token";
// The hint brv gives when an exchange fails in a way that leaves the current token usable.
constexpr const char* kRetryHint = "Your current token still works. Retry with the same token.";

// What the fake endpoint demands of a request: the key that must verify the signature, its alg,
// the token being exchanged, and an optional kid that changes the expected header.
struct Expected {
  std::filesystem::path key;
  std::string alg;
  std::string subject_token = "old-token";
  std::optional<std::string> kid = std::nullopt;
};

// What is wrong with an exchange request, or empty when it is sound.
std::string check_exchange(const LoggedRequest& request, const std::string& audience, const Expected& expected) {
  // The checks run in order and return the first problem found, so each message names a single
  // fault.
  if (request.method != "POST") return "method " + request.method;
  // The exchange authenticates only through the signed assertion, so neither an authorization nor
  // a version header may be sent.
  if (request.header("authorization")) return "authorization header sent";
  if (request.header("brivel-version")) return "version header sent";
  if (request.header("content-type") != "application/x-www-form-urlencoded") return "content type";
  // parse_form keeps the fields in order, so the exact sequence of the five fields is enforced,
  // not just their presence.
  const auto form = parse_form(request.body);
  const std::vector<std::string> names = {"grant_type", "subject_token", "subject_token_type", "client_assertion_type",
                                          "client_assertion"};
  if (form.size() != names.size()) return "field count";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (form[i].first != names[i]) return "field order at " + form[i].first;
  }
  if (form[0].second != "urn:ietf:params:oauth:grant-type:token-exchange") return "grant_type";
  if (form[1].second != expected.subject_token) return "subject_token " + form[1].second;
  if (form[2].second != "urn:ietf:params:oauth:token-type:access_token") return "subject_token_type";
  if (form[3].second != "urn:ietf:params:oauth:client-assertion-type:jwt-bearer") return "client_assertion_type";
  // The header is compared as an exact string. Key order (alg, kid, typ) and the absence of spaces
  // are therefore part of the contract.
  const auto jws = split_jws(form[4].second);
  if (!jws) return "assertion shape";
  const std::string header = expected.kid ? R"({"alg":")" + expected.alg + R"(","kid":")" + *expected.kid + R"(","typ":"JWT"})"
                                          : R"({"alg":")" + expected.alg + R"(","typ":"JWT"})";
  if (jws->header != header) return "header " + jws->header;
  const auto claims = nlohmann::json::parse(jws->claims, nullptr, false);
  // Exactly six claims are allowed: aud, iss, sub, iat, exp and jti. Any extra claim fails the
  // check.
  if (!claims.is_object() || claims.size() != 6) return "claims " + jws->claims;
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  const auto iat = claims.value("iat", std::int64_t{0});
  if (claims.value("aud", "") != audience) return "aud " + claims.value("aud", "");
  if (claims.value("iss", "") != "client-1" || claims.value("sub", "") != "client-1") return "iss/sub";
  // iat may not be in the future and may be at most 300 s old, and the lifetime is exactly 60 s.
  // For example, iat 1000 requires exp 1060.
  if (iat > now || now - iat > 300 || claims.value("exp", std::int64_t{0}) != iat + 60) return "times";
  if (claims.value("jti", "").size() != 22) return "jti";
  // The signature is checked last, against the same key file brv was given.
  if (!verify_jws_signature(expected.key, expected.alg, jws->signing_input, jws->signature)) return "signature";
  return "";
}

class TokensRotateTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The keys are made once for the whole suite and shared by every test. The TempDir holding
    // them lives until TearDownTestSuite deletes it.
    keys_ = new TempDir();
    const auto& dir = keys_->path();
    // Four key files: RSA 2048 and P-256 from the plain helpers, plus an RSA key in the
    // traditional form and an EC key in SEC1 form.
    rsa_ = make_rsa_key(dir, "rsa.pem", 2048);
    ec_ = make_ec_key(dir, "ec.pem", "P-256");
    rsa_traditional_ = make_rsa_key_traditional(dir, "rsa-traditional.pem");
    ec_sec1_ = make_ec_key_sec1(dir, "ec-sec1.pem", "prime256v1");
  }
  static void TearDownTestSuite() {
    delete keys_;
    keys_ = nullptr;
  }

  // The endpoint checks each request against `expected`; a sound one gets
  // the new token, valid for a day.
  void expect_exchange(Expected expected, std::function<void()> during = {}) {
    // The audience must be the full token endpoint URL. A failing check answers 400 with error
    // test_check and the problem as its description, which then shows up in brv's stderr.
    server_.route("POST", "/v1/oauth/token", [this, expected, during](const LoggedRequest& request) {
      const std::string problem = check_exchange(request, server_.url("/v1/oauth/token"), expected);
      if (!problem.empty()) {
        return FakeResponse::json(400, nlohmann::json{{"error", "test_check"}, {"error_description", problem}}.dump());
      }
      // `during` runs after the request has passed every check and before the answer is sent. This
      // lets a test change the token file while brv is waiting.
      if (during) during();
      return FakeResponse::json(200, R"({"access_token":"new-token","expires_in":86400})");
    });
  }

  BrvRunOptions options(std::optional<std::string> token = "old-token") const {
    BrvRunOptions run;
    // Trailing slashes are dropped before "/v1/oauth/token".
    run.env = {{"BRIVEL_API_BASE_URL", server_.base_url() + "//"}, {"BRIVEL_CLIENT_ID", "client-1"}};
    // Passing nullopt leaves BRIVEL_API_TOKEN unset, for tests that need no token in the
    // environment.
    if (token) run.env.emplace_back("BRIVEL_API_TOKEN", *token);
    return run;
  }

  ProcessResult rotate(const std::filesystem::path& key, std::vector<std::string> extra = {},
                       const BrvRunOptions& run = {}) {
    // The key path is always passed with --private-key; `extra` adds the options a test needs.
    std::vector<std::string> args = {"tokens", "rotate", "--private-key", key.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return sandbox_.run(args, run);
  }

  static TempDir* keys_;
  static std::filesystem::path rsa_, ec_, rsa_traditional_, ec_sec1_;
  FakeBrivel server_;
  BrvSandbox sandbox_;
};
// The static members defined out of class. They are filled by SetUpTestSuite.
TempDir* TokensRotateTest::keys_ = nullptr;
std::filesystem::path TokensRotateTest::rsa_, TokensRotateTest::ec_, TokensRotateTest::rsa_traditional_,
    TokensRotateTest::ec_sec1_;

TEST_F(TokensRotateTest, EveryKeyFormRotatesAndPrintsTheNewToken) {
  // Each of the four key files rotates with its alg. expires_in 86400 s is reported as "1 day",
  // and each run makes one request, four in all.
  const std::pair<std::filesystem::path, std::string> keys[] = {
      {rsa_, "RS256"}, {ec_, "ES256"}, {rsa_traditional_, "RS256"}, {ec_sec1_, "ES256"}};
  for (const auto& [key, alg] : keys) {
    expect_exchange({key, alg});
    auto out = rotate(key, {}, options());
    EXPECT_EQ(out.exit_code, 0) << key << "\n" << out.err;
    EXPECT_EQ(out.out, "new-token\n") << key;
    EXPECT_EQ(out.err, "The new token expires in 1 day.\n") << key;
  }
  EXPECT_EQ(server_.requests_to("/v1/oauth/token").size(), 4u);
}

TEST_F(TokensRotateTest, KeyIdJsonOutputAndAnUntrimmedVariable) {
  // --key-id adds the kid to the header. The spaces around the variable's token are sent
  // unchanged. In the --json object, expires_in comes before token.
  Expected expected{ec_, "ES256", " old-token ", std::string("k1")};
  expect_exchange(expected);
  auto out = rotate(ec_, {"--key-id", "k1", "--json"}, options(" old-token "));
  EXPECT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, "{\n  \"expires_in\": 86400,\n  \"token\": \"new-token\"\n}\n");
  EXPECT_EQ(out.err, "The new token expires in 1 day.\n");
}

TEST_F(TokensRotateTest, SmallRsaKeysAndOtherCurvesAreRefused) {
  // A 1024-bit RSA key and a P-384 key are both refused with exit 1, before any request is sent.
  const auto small = make_rsa_key(keys_->path(), "rsa-1024.pem", 1024);
  const auto p384 = make_ec_key(keys_->path(), "ec-p384.pem", "P-384");
  for (const auto& key : {small, p384}) {
    auto out = rotate(key, {}, options());
    EXPECT_EQ(out.exit_code, 1);
    EXPECT_EQ(out.err, "error: " + key.string() +
                           " isn't a supported private key.\n  hint: Use an EC key on the P-256 curve or an RSA key of "
                           "at least 2,048 bits.\n");
  }
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(TokensRotateTest, MissingSettingsComeFirst) {
  BrvRunOptions run = options();
  // This empty BRIVEL_CLIENT_ID comes after the one options() sets, and the run treats the client
  // id as missing. The error appears even though both paths do not exist, so the missing setting
  // is reported before any file is read.
  run.env.emplace_back("BRIVEL_CLIENT_ID", "");
  auto out = sandbox_.run({"tokens", "rotate", "--private-key", "/no/such/key", "--token-file", "/no/such/file"}, run);
  EXPECT_EQ(out.exit_code, 2);
  EXPECT_EQ(out.err, "error: Missing --client-id.\n  hint: Pass --client-id, or set BRIVEL_CLIENT_ID.\n");

  auto no_key = sandbox_.run({"tokens", "rotate"}, options());
  EXPECT_EQ(no_key.exit_code, 2);
  EXPECT_EQ(no_key.err, "error: Missing --private-key.\n  hint: Pass --private-key, or set BRIVEL_PRIVATE_KEY_PATH.\n");

  // Without BRIVEL_API_TOKEN or --token-file there is nothing to exchange, which exits 4.
  auto no_token = rotate(ec_, {}, options(std::nullopt));
  EXPECT_EQ(no_token.exit_code, 4);
  EXPECT_EQ(no_token.err,
            "error: No token to rotate.\n  hint: Set BRIVEL_API_TOKEN to the connection's current token, or pass "
            "--token-file.\n");
}

// Masks with 07777 so the permissions and the special bits are compared together.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

TEST_F(TokensRotateTest, TokenFileIsReplacedWithoutLineEndKeepingItsMode) {
  const auto real = sandbox_.work() / "secrets" / "token.txt";
  std::filesystem::create_directories(real.parent_path());
  // The file's leading spaces and line end are trimmed before the exchange, since Expected wants
  // plain "old-token". The write must then keep mode 0640.
  write_file(real, "  old-token\n");
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  std::filesystem::create_symlink(real, sandbox_.work() / "tok");
  expect_exchange({rsa_, "RS256"});

  // The file wins over the variable.
  auto out = rotate(rsa_, {"--token-file", "tok"}, options("ignored"));
  // The new token is written through the symlink into the real file, without a line end. The file
  // keeps its mode, the link stays a link, and the message names the canonical path.
  EXPECT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, "");
  const std::string canonical = std::filesystem::canonical(real).string();
  EXPECT_EQ(out.err, "✔ Saved the new token to " + canonical + ". The new token expires in 1 day.\n");
  EXPECT_EQ(read_file(real), "new-token");
  EXPECT_EQ(mode_of(real), 0640u);
  EXPECT_TRUE(std::filesystem::is_symlink(sandbox_.work() / "tok"));

  // JSON mode shows the lifetime, never the token.
  expect_exchange({rsa_, "RS256", "new-token"});
  // The second rotation exchanges the token saved by the first. A directory with one entry shows
  // that no temporary file was left beside the token.
  auto json = rotate(rsa_, {"--token-file", "tok", "--json"}, options());
  EXPECT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out, "{\n  \"expires_in\": 86400\n}\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(real.parent_path()), {}), 1);
}

TEST_F(TokensRotateTest, AFileChangedDuringTheRequestIsKept) {
  const auto path = sandbox_.work() / "tok";
  write_file(path, "old-token\n");
  // The file is overwritten while the exchange is in flight. brv leaves the new content in place
  // and exits 1.
  expect_exchange({ec_, "ES256"}, [path] { write_file(path, "someone-else\n"); });
  auto out = rotate(ec_, {"--token-file", "tok"}, options());
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(read_file(path), "someone-else\n");
  const std::string canonical = std::filesystem::canonical(path).string();
  const std::string head = "error: " + canonical + " changed during the rotation, so brv didn't save the new token.";
  EXPECT_EQ(out.err.rfind(head, 0), 0u) << out.err;
  EXPECT_NE(out.err.find("\n  hint: Check which token the file holds now before retrying.\n"), std::string::npos);
  // The new token is not lost: it waits in a private file the error names.
  std::optional<std::filesystem::path> kept;
  // Any entry other than the token file is taken as the kept file, so this relies on the work
  // directory holding nothing else.
  for (const auto& entry : std::filesystem::directory_iterator(sandbox_.work())) {
    if (entry.path() != path) kept = entry.path();
  }
  ASSERT_TRUE(kept);
  EXPECT_NE(out.err.find(" The new token is kept in " + kept->string() + "."), std::string::npos) << out.err;
  EXPECT_EQ(read_file(*kept), "new-token");
  EXPECT_EQ(mode_of(*kept), 0600u);
}

TEST_F(TokensRotateTest, ErrorAnswers) {
  struct Case {
    FakeResponse answer;
    int exit;
    std::string err;
  };
  // A 502 marked as text/html, to check that a non-JSON error page still gives the plain HTTP
  // status message.
  FakeResponse html = FakeResponse::text(502, "<html><body>Bad gateway</body></html>");
  html.content_type = "text/html";
  // 400 with an OAuth error shows its description (exit 5); 401 invalid_client gives a key hint
  // (exit 4); 503 text and a 502 HTML page give the HTTP status and the retry hint; a 200 without
  // access_token is a parse failure.
  const Case cases[] = {
      {FakeResponse::json(400, R"({"error":"invalid_grant","error_description":"token revoked"})"), 5,
       "error: Token exchange failed (invalid_grant): token revoked\n"},
      {FakeResponse::json(401, R"({"error":"invalid_client"})"), 4,
       "error: Token exchange failed (invalid_client).\n  hint: Check --client-id and --key-id, and that "
       "--private-key matches a signing key on the connection.\n"},
      {FakeResponse::text(503, "unavailable"), 5,
       "error: Token exchange failed (HTTP 503).\n  hint: " + std::string(kRetryHint) + "\n"},
      {html, 5, "error: Token exchange failed (HTTP 502).\n  hint: " + std::string(kRetryHint) + "\n"},
      {FakeResponse::json(200, R"({"expires_in":1})"), 5, "error: Failed to parse the token exchange response\n"},
  };
  const auto path = sandbox_.work() / "tok";
  for (const Case& c : cases) {
    write_file(path, "old-token");
    server_.route("POST", "/v1/oauth/token", c.answer);
    auto out = rotate(ec_, {"--token-file", path.string()}, options());
    EXPECT_EQ(out.exit_code, c.exit) << c.err;
    EXPECT_EQ(out.err, c.err);
    EXPECT_EQ(out.out, "");
    // The token file is rewritten before each case and must be unchanged after it. No failed
    // exchange touches it.
    EXPECT_EQ(read_file(path), "old-token");
  }
}

TEST_F(TokensRotateTest, VerboseTraceShowsNeitherToken) {
  expect_exchange({ec_, "ES256"});
  // The --verbose trace shows the request line and the status, but neither the old nor the new
  // token.
  auto out = rotate(ec_, {"--verbose"}, options());
  EXPECT_EQ(out.exit_code, 0) << out.err;
  EXPECT_NE(out.err.find("> POST " + server_.url("/v1/oauth/token")), std::string::npos) << out.err;
  EXPECT_NE(out.err.find("< 200 OK"), std::string::npos) << out.err;
  EXPECT_EQ(out.err.find("old-token"), std::string::npos) << out.err;
  EXPECT_EQ(out.err.find("new-token"), std::string::npos) << out.err;

  // Clears the requests the first run logged before the unreachable run.
  server_.clear_log();
  auto unreachable = sandbox_.run({"tokens", "rotate", "--private-key", ec_.string()},
                                  [&] {
                                    BrvRunOptions run = options();
                                    run.env.emplace_back("BRIVEL_API_BASE_URL", "http://127.0.0.1:1");
                                    return run;
                                  }());
  EXPECT_EQ(unreachable.exit_code, 5);
  EXPECT_EQ(unreachable.err.rfind("error: Failed to reach the token exchange endpoint\n", 0), 0u) << unreachable.err;
  EXPECT_NE(unreachable.err.find("  hint: " + std::string(kRetryHint)), std::string::npos);
}

}  // namespace
}  // namespace brv::testing
