// `brv doctor` through the built program against a fake release host,
// internal API and public API.
#include <gtest/gtest.h>

#include <chrono>

#include "support/brv_runner.h"
#include "support/fake_brivel.h"
#include "support/golden.h"
#include "support/keyring_session.h"

namespace brv::testing {
namespace {

// The workspace that sign_in makes the default, names "Acme" and gives a token; the keychain tests
// use it too.
constexpr const char* kDoctorWorkspace = "11111111-2222-3333-4444-555555555555";
// Tests check that its middle piece never shows in the report and that the whole token is sent as
// the Bearer value.
constexpr const char* kDoctorToken = "brv.tok-secret.payload";
constexpr const char* kDoctorListPath = "/api/v3/workersListWorkers";
// Another space than kDoctorWorkspace: 00112233-4455-6677-8899-aabbccddeeff.
constexpr const char* kOtherSpacePayload = "AAAAAAARIjNEVWZ3iJmqu8zd7v8";

// Each search resumes after the inserted text, so a replacement containing `from` is not
// rescanned.
std::string doctor_replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Unix seconds now, used to write cache and pending-login timestamps relative to the moment a test
// runs.
long long doctor_now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class DoctorE2eTest : public ::testing::Test {
protected:
  // The default answers make every check pass: the latest release equals the built version, the
  // workers list is empty and the user lookup succeeds. Tests re-route a path to change one
  // answer.
  DoctorE2eTest() {
    server_.route("GET", "/latest.txt", FakeResponse::text(200, "v0.23.35\n"));
    server_.route("POST", kDoctorListPath, FakeResponse::json(200, R"({"workers":[]})"));
    server_.route("GET", "/v1/users/me", FakeResponse::json(200, R"({"id":"u1","name":"Ada","type":"person"})"));
  }

  // Signed in to "Acme" as the default workspace of `environment`, the token
  // in auth.json.
  void sign_in(const std::string& environment = "prod", const std::string& token = kDoctorToken) {
    // Writes the default-workspace map keyed by `environment`, the workspace list and auth.json
    // mapping workspace ID to token. Calling it again with another environment overwrites all
    // three files.
    const std::string ws = kDoctorWorkspace;
    write_file(home() / "config.json",
               R"({"version":"1","defaultWorkspaceIds":{")" + environment + R"(":")" + ws + R"("}})");
    write_file(home() / "workspaces.json", R"({"version":"1","environments":{")" + environment + R"(":{")" + ws +
                                               R"(":{"id":")" + ws + R"(","name":"Acme"}}}})");
    write_file(home() / "auth.json", R"({")" + ws + R"(":")" + token + R"("})");
  }

  BrvRunOptions options(EnvOverrides extra = {}) const {
    BrvRunOptions run;
    // All three base URLs point at the fake server, and NO_COLOR keeps the report free of escapes.
    run.env = {{"BRIVEL_RELEASE_BASE_URL", server_.base_url()},
               {"BRIVEL_BASE_URL", server_.base_url()},
               {"BRIVEL_API_BASE_URL", server_.base_url()},
               {"BRIVEL_API_VERSION", "2026-03-11"},
               {"NO_COLOR", "1"}};
    // Extras go after the defaults; the terminal test depends on a later entry for NO_COLOR
    // overriding the default one.
    run.env.insert(run.env.end(), extra.begin(), extra.end());
    return run;
  }

  // The report goes to stderr with nothing on stdout, and the exit code is 0 even when checks
  // warn.
  ProcessResult doctor(std::vector<std::string> global = {}, EnvOverrides extra = {}) {
    global.push_back("doctor");
    ProcessResult result = sandbox_.run(global, options(std::move(extra)));
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "");
    return result;
  }

  std::filesystem::path home() const { return sandbox_.brivel_home(); }

  BrvSandbox sandbox_;
  FakeBrivel server_;
};

TEST_F(DoctorE2eTest, SignedInWithEveryRequestAnsweredMatchesTheGolden) {
  sign_in();
  ProcessResult result = doctor();
  // The config directory is replaced before comparing, since the sandbox path changes every run.
  test::expect_matches_golden("golden/doctor/signed_in.golden",
                              doctor_replace_all(result.err, home().string(), "<CONFIG_DIR>"), "doctor report");
  EXPECT_EQ(result.err.find("tok-secret"), std::string::npos);
  EXPECT_EQ(server_.requests_to(kDoctorListPath).at(0).header("authorization"), std::string("Bearer ") + kDoctorToken);
}

TEST_F(DoctorE2eTest, OnATerminalOnlyTheMarksAndTheHintsCarryEscapes) {
  sign_in();
  // A newer release makes the version line warn and show the update hint.
  server_.route("GET", "/latest.txt", FakeResponse::text(200, "v9.0.0\n"));
  // A recent update check, so no update notice follows the report.
  write_file(home() / "cache.json", "{\"version\":\"1\",\"lastUpdateCheck\":{\"checkedAt\":\"" +
                                        std::to_string(doctor_now_seconds()) + "\"}}");
  // Unsetting NO_COLOR on a terminal turns styling on.
  BrvRunOptions run = options({{"NO_COLOR", std::nullopt}});
  auto pty = sandbox_.start_pty({"doctor"}, run, PtySize{40, 200});
  ASSERT_TRUE(pty);
  ASSERT_EQ(pty->wait_exit(std::chrono::seconds(30)), 0) << pty->output();
  std::string out = pty->output();
  // Take away the styled spans the report may have; nothing styled may remain.
  for (const char* span : {"\x1b[32m✔\x1b[0m", "\x1b[1m\x1b[33m!\x1b[0m", "\x1b[1m\x1b[36mhint:\x1b[0m",
                           "\x1b[2mrun `brv update` to upgrade\x1b[0m"}) {
    EXPECT_NE(out.find(span), std::string::npos) << span << "\n" << out;
    out = doctor_replace_all(out, span, "<styled>");
  }
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
  EXPECT_NE(out.find("  CLI version         <styled>  v0.23.35 (v9.0.0 available)\r\n"
                     "                         <styled> <styled>\r\n"
                     "  Config              <styled>  " + home().string() + "\r\n"),
            std::string::npos)
      << out;
  // Six checks pass, and the one warning is the available update.
  EXPECT_NE(out.find("\r\n  6 passed, 1 warning\r\n\r\n"), std::string::npos) << out;
}

TEST_F(DoctorE2eTest, DevShowsItsBaseUrlAndATokenForAnotherSpace) {
  // The token's middle piece names another space than the workspace it is saved for, which gives a
  // structure warning rather than a failure.
  sign_in("dev", std::string("brv.tid.") + kOtherSpacePayload + ".signature");
  write_file(sandbox_.work() / "workers.json", R"({"version":"1","environment":"dev"})");
  ProcessResult result = doctor({"--env", "dev"});
  const std::string label = std::string("Acme (") + kDoctorWorkspace + ")";
  EXPECT_NE(result.err.find("  workers.json        ✔  environment: dev\n"
                            "  Environment         ✔  dev → " + server_.base_url() + "\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("  Token source        ✔  saved credentials for " + label + "\n"
                            "  Token structure     !  token: tid (embedded space ID "
                            "00112233-4455-6677-8899-aabbccddeeff does not match workspace " + label + ")\n"
                            "                         hint: run `brv login` to re-authenticate\n"),
            std::string::npos)
      << result.err;
  // The dev run shows nine passing checks against seven in prod, because the workers.json and
  // Environment lines are added.
  EXPECT_NE(result.err.find("  9 passed, 1 warning\n"), std::string::npos) << result.err;

  // A token of two parts; the project file for another environment.
  sign_in("stg", "brv.tid");
  ProcessResult stg = doctor({"--env", "staging"});
  EXPECT_NE(stg.err.find("  Environment         !  stg → " + server_.base_url() + " (workers.json specifies dev)\n"),
            std::string::npos)
      << stg.err;
  EXPECT_NE(stg.err.find("  Token structure     !  token has malformed structure\n"
                         "                         hint: run `brv login` to re-authenticate\n"),
            std::string::npos)
      << stg.err;
}

TEST_F(DoctorE2eTest, TheBaseUrlStaysAHyperlinkWhenColoursAreOff) {
  sign_in("dev");
  ProcessResult result = doctor({"--env", "dev"}, {{"FORCE_HYPERLINK", "1"}});
  const std::string url = server_.base_url();
  // FORCE_HYPERLINK wraps the URL in an OSC 8 link even with NO_COLOR set.
  EXPECT_NE(result.err.find("  Environment         ✔  dev → \x1b]8;;" + url + "\x1b\\" + url + "\x1b]8;;\x1b\\\n"),
            std::string::npos)
      << result.err;
  // The link is the only escape sequence.
  EXPECT_EQ(result.err.find("\x1b["), std::string::npos) << result.err;
}

TEST_F(DoctorE2eTest, OfflineAndSignedOutEverythingWarnsAndTheExitCodeIsZero) {
  // Port 1 on loopback makes the connections fail, and no token is saved, so only the Config check
  // passes.
  ProcessResult result = doctor({}, {{"BRIVEL_RELEASE_BASE_URL", "http://127.0.0.1:1"},
                                     {"BRIVEL_BASE_URL", "http://127.0.0.1:1"},
                                     {"BRIVEL_API_BASE_URL", "http://127.0.0.1:1"}});
  const std::string login_hint = "                         hint: run `brv login` to authenticate\n";
  EXPECT_EQ(result.err,
            "\n"
            "  CLI version         !  v0.23.35 (could not check for updates)\n"
            "  Config              ✔  " + home().string() + "\n"
            "  Default workspace   !  no default workspace for prod environment\n" + login_hint +
            "  Resolved workspace  !  No workspace selected.\n"
            "                         hint: Run `brv login` first, or set BRIVEL_WORKSPACE_ID.\n"
            "  Token source        !  no token found\n" + login_hint +
            "  Workers access      !  no token found\n" + login_hint +
            "  Public API access   !  no token found\n" + login_hint +
            "\n"
            "  1 passed, 6 warnings\n"
            "\n");
  // No request reaches the fake server, because every base URL points elsewhere.
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(DoctorE2eTest, RefusedAndFailedWorkersRequests) {
  sign_in();
  const struct {
    FakeResponse answer;
    std::string line;
  } cases[] = {
      {FakeResponse::json(403, R"({"message":"Forbidden","name":"Forbidden"})"), "!  no Workers access\n"},
      {FakeResponse::json(500, R"({"message":"Boom","name":"InternalError"})"),
       "!  Failed to list workers (500 Internal Server Error InternalError): Boom\n"},
  };
  for (const auto& c : cases) {
    // Re-routing replaces the previous case's answer before each run.
    server_.route("POST", kDoctorListPath, c.answer);
    ProcessResult result = doctor();
    EXPECT_NE(result.err.find("  Workers access      " + c.line), std::string::npos) << result.err;
  }
}

TEST_F(DoctorE2eTest, APendingLoginByTheAgeOfItsFile) {
  sign_in();
  const struct {
    long long issued_ago;
    std::string detail;
  } cases[] = {
      {0, "login session in progress"},
      {-3600, "login session in progress"},  // issued in the future
      {601, "stale login session found"},
      {86400, "stale login session found"},
  };
  for (const auto& c : cases) {
    // issuedAt is now minus the age, so a negative age writes a time in the future.
    write_file(home() / "cache" / "pending-login.json",
               R"({"sessionId":"s","issuedAt":)" + std::to_string(doctor_now_seconds() - c.issued_ago) + "}");
    ProcessResult result = doctor();
    // A pending login adds one warning line after the other seven checks, which all pass.
    EXPECT_NE(result.err.find("  Pending login       !  " + c.detail + "\n\n  7 passed, 1 warning\n"),
              std::string::npos)
        << result.err;
  }
}

TEST_F(DoctorE2eTest, TheKeychainWithoutASessionBus) {
  // Leaving BRIVEL_KEYRING unset sends token lookups to the keychain, and the bus address names a
  // socket that does not exist, so every lookup fails. The workspace comes from
  // BRIVEL_WORKSPACE_ID, since nothing is signed in.
  ProcessResult result = doctor({}, {{"BRIVEL_KEYRING", std::nullopt},
                                     {"BRIVEL_WORKSPACE_ID", kDoctorWorkspace},
                                     {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (sandbox_.root() / "no-bus").string()}});
  const std::string keychain_hint =
      "                         hint: Set BRIVEL_KEYRING=0 to use file-based auth instead of the OS keychain.\n";
  const std::string expected = "  Token source        !  Failed to fetch token from keychain\n" + keychain_hint +
                               "  Workers access      !  Failed to fetch token from keychain\n" + keychain_hint +
                               "  Public API access   !  Failed to fetch token from keychain\n" + keychain_hint;
  EXPECT_NE(result.err.find(expected), std::string::npos) << result.err;
  // With no token, the workers list is never requested.
  EXPECT_EQ(server_.requests_to(kDoctorListPath).size(), 0u);
}

TEST_F(DoctorE2eTest, TheKeychainInsideASessionWithAStoredToken) {
  // Skipped where the tools for a private keyring session are missing.
  if (!keyring_session_available()) GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
  sign_in();
  // Removing auth.json means the token can only come from the keychain.
  std::filesystem::remove(home() / "auth.json");
  EnvMap env = sandbox_.environment(options({{"BRIVEL_KEYRING", std::nullopt}}));
  // Runs in the working directory, stores the token with the probe, then runs doctor with stderr
  // merged into stdout so one stream holds both.
  const std::string script = "cd " + shell_quote(sandbox_.work().string()) + "\n" +
                             shell_quote(test_tool("token_store_probe")) + " store " + kDoctorWorkspace + " " +
                             kDoctorToken + "\n" + shell_quote(brv_binary()) + " doctor 2>&1\n";
  ProcessResult out = run_in_keyring_session(sandbox_.root(), script, env);
  // kKeyringDaemonFailed marks a daemon that never started, kept apart from a doctor failure.
  ASSERT_NE(out.exit_code, kKeyringDaemonFailed) << "the keyring daemon did not start: " << out.err;
  EXPECT_EQ(out.exit_code, 0) << out.err;
  // The probe prints "stored" and the report then begins with its blank line.
  EXPECT_NE(out.out.find(std::string("stored\n\n  CLI version")), std::string::npos) << out.out;
  EXPECT_NE(out.out.find(std::string("  Token source        ✔  saved credentials for Acme (") + kDoctorWorkspace + ")\n"),
            std::string::npos)
      << out.out;
  EXPECT_NE(out.out.find("  7 passed\n"), std::string::npos) << out.out;
  // The token read back from the keychain is the one sent to the workers API.
  EXPECT_EQ(server_.requests_to(kDoctorListPath).at(0).header("authorization"), std::string("Bearer ") + kDoctorToken);
}

}  // namespace
}  // namespace brv::testing
