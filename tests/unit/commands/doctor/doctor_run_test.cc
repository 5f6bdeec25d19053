// `brv doctor` in-process against a loopback release host, internal API and
// public API, with a memory credential store and a fake clock.
#include "commands/doctor/doctor.h"
#include "commands/doctor/doctor_check.h"

#include <gtest/gtest.h>

#include "commands/doctor/doctor_check.h"
#include "config/global_config.h"
#include "config/pending_login.h"
#include "config/workspaces_cache.h"
#include "support/fake_brivel.h"
#include "support/temp_dir.h"
#include "support/test_context.h"

namespace brv::commands::doctor {
namespace {

using testing::FakeBrivel;
using testing::FakeResponse;
using testing::TestContext;

// The only API paths the fake server answers, plus the workspace ID that sign_in stores.
constexpr const char* kListPath = "/api/v3/workersListWorkers";
constexpr const char* kMePath = "/v1/users/me";
constexpr const char* kWorkspace = "11111111-2222-3333-4444-555555555555";

// Routes the release file, the workers list and the current-user endpoint to one loopback server,
// and points all three base URLs at it. It also fixes the API version, so no version look-up is
// needed, and sets NO_COLOR so reports compare as plain text.
class DoctorRunTest : public ::testing::Test {
protected:
  DoctorRunTest() {
    // The served text has a "v" prefix and a trailing newline, yet the report says "latest", so
    // both are stripped before comparing.
    server_.route("GET", "/latest.txt", FakeResponse::text(200, "v0.23.35\n"));
    server_.route("POST", kListPath, FakeResponse::json(200, R"({"workers":[]})"));
    server_.route("GET", kMePath, FakeResponse::json(200, R"({"id":"u1","name":"Ada","type":"person"})"));
    t_.env().set("BRIVEL_RELEASE_BASE_URL", server_.base_url());
    t_.env().set("BRIVEL_BASE_URL", server_.base_url());
    t_.env().set("BRIVEL_API_BASE_URL", server_.base_url());
    t_.env().set("BRIVEL_API_VERSION", "2026-03-11");
    t_.env().set("NO_COLOR", "1");
  }

  // Signs in to kWorkspace ("Acme") as the default of `environment`.
  void sign_in(config::Environment environment = config::Environment::Prod, const std::string& token = "tok") {
    // ASSERT inside a void helper ends only the helper, not the test that called it.
    ASSERT_TRUE(config::cache_workspace(t_.env(), environment, kWorkspace, "Acme").ok());
    ASSERT_TRUE(config::set_default_workspace(t_.env(), environment, kWorkspace).ok());
    t_.tokens().tokens[kWorkspace] = token;
  }

  // Runs doctor; it must succeed with nothing on standard output. Returns
  // the report.
  std::string doctor(commands::RunOptions options = {}) {
    // Each run gets fresh options, but the captured streams keep growing across runs.
    Status status = run(t_.next_run(std::move(options), "brv doctor"), Args{});
    EXPECT_TRUE(status.ok());
    // The report goes to standard error, and standard output must stay empty.
    EXPECT_EQ(t_.out(), "");
    // Skips the part of standard error that earlier reports used, so each call returns only its
    // own run's report.
    std::string report = t_.err().substr(consumed_);
    consumed_ = t_.err().size();
    return report;
  }

  // The detail of the result named `name` ("" when absent).
  static std::string line_of(const std::string& report, std::string_view name) {
    // Rows start with two spaces, the name and a space. The returned text runs from that prefix up
    // to, but not including, the newline.
    const std::string start = "  " + std::string(name) + " ";
    const std::size_t at = report.find(start);
    if (at == std::string::npos) return "";
    return report.substr(at, report.find('\n', at) - at);
  }

  FakeBrivel server_;
  TestContext t_;
  std::size_t consumed_ = 0;
};

// In prod with a signed-in default, seven rows all pass. No environment, token-structure or
// pending-login row appears.
TEST_F(DoctorRunTest, SignedInAndEverythingAnswers) {
  sign_in();
  EXPECT_EQ(doctor(),
            "\n"
            "  CLI version         ✔  v0.23.35 (latest)\n"
            "  Config              ✔  " + t_.home().string() + "\n"
            "  Default workspace   ✔  Acme (" + kWorkspace + ")\n"
            "  Resolved workspace  ✔  Acme (" + kWorkspace + ") from config default\n"
            "  Token source        ✔  saved credentials for Acme (" + kWorkspace + ")\n"
            "  Workers access      ✔  Workers API authenticated successfully\n"
            "  Public API access   ✔  Public API authenticated successfully\n"
            "\n"
            "  7 passed\n"
            "\n");
  // Each API is asked once with the saved token as a bearer token. The public API also receives
  // the version from BRIVEL_API_VERSION.
  auto listed = server_.requests_to(kListPath);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].header("authorization"), "Bearer tok");
  auto me = server_.requests_to(kMePath);
  ASSERT_EQ(me.size(), 1u);
  EXPECT_EQ(me[0].header("authorization"), "Bearer tok");
  EXPECT_EQ(me[0].header("brivel-version"), "2026-03-11");
}

TEST_F(DoctorRunTest, VerboseAddsNoTrace) {
  sign_in();
  const std::string quiet = doctor();
  // Identical output with both verbose flags shows that no request trace reaches the report.
  EXPECT_EQ(doctor({.verbose = true, .unsafe_verbose = true}), quiet);
}

TEST_F(DoctorRunTest, WorkersAccessByAnswer) {
  sign_in();
  const struct {
    FakeResponse answer;
    std::string line;
  } cases[] = {
      {FakeResponse::json(403, R"({"message":"Forbidden","name":"Forbidden"})"),
       "  Workers access      !  no Workers access"},
      {FakeResponse::json(404, "{}"), "  Workers access      !  no Workers access"},
      {FakeResponse::json(401, "{}"), "  Workers access      !  no Workers access"},
      {FakeResponse::json(500, R"({"message":"Boom","name":"InternalError"})"),
       "  Workers access      !  Failed to list workers (500 Internal Server Error InternalError): Boom"},
  };
  for (const auto& c : cases) {
    // Re-routing replaces the answer for this path before the next run.
    server_.route("POST", kListPath, c.answer);
    const std::string report = doctor();
    EXPECT_EQ(line_of(report, kWorkersAccessCheck), c.line) << report;
    // The public API is asked whatever the workers API said.
    EXPECT_EQ(line_of(report, kPublicApiAccessCheck), "  Public API access   ✔  Public API authenticated successfully");
    EXPECT_NE(report.find("  6 passed, 1 warning\n"), std::string::npos) << report;
  }
}

TEST_F(DoctorRunTest, PublicApiErrorsShowTheirMessageAndHint) {
  sign_in();
  // A 401 from the public API shows the body's message and a hint about tokens.
  server_.route("GET", kMePath, FakeResponse::json(401, R"({"code":"unauthorized","message":"Token expired."})"));
  const std::string report = doctor();
  EXPECT_NE(report.find("  Public API access   !  Failed to fetch /v1/users/me: Token expired.\n"
                        "                         hint: Set BRIVEL_API_TOKEN, or run `brv login` to reuse a saved "
                        "workspace token.\n"),
            std::string::npos)
      << report;

  // Without a version the description is asked; when it cannot be had, its
  // error is the result and no user is asked.
  t_.env().set("BRIVEL_API_VERSION", "");
  t_.env().set("BRIVEL_API_DOCS_BASE_URL", server_.base_url() + "/docs");
  // Clears earlier requests so the counts below cover only this run.
  server_.clear_log();
  const std::string unresolved = doctor();
  EXPECT_NE(unresolved.find("  Public API access   !  Failed to determine the latest Brivel-Version header: "),
            std::string::npos)
      << unresolved;
  EXPECT_NE(unresolved.find("hint: Pass `--brivel-version` or set BRIVEL_API_VERSION.\n"), std::string::npos);
  // The user endpoint is never asked when the version cannot be determined.
  EXPECT_EQ(server_.requests_to(kMePath).size(), 0u);
  EXPECT_EQ(server_.requests_to("/docs/openapi.json").size(), 1u);
}

// With only the variable set and no sign-in, the workspace row warns, yet both APIs are still
// called with the variable's token.
TEST_F(DoctorRunTest, AnEnvironmentTokenWithoutWorkspaceStillReachesBothApis) {
  t_.env().set("BRIVEL_API_TOKEN", "env-token");
  const std::string report = doctor();
  EXPECT_EQ(line_of(report, kResolvedWorkspaceCheck), "  Resolved workspace  !  No workspace selected.");
  EXPECT_EQ(line_of(report, kTokenSourceCheck), "  Token source        ✔  BRIVEL_API_TOKEN");
  EXPECT_EQ(server_.requests_to(kListPath).at(0).header("authorization"), "Bearer env-token");
  EXPECT_EQ(server_.requests_to(kMePath).at(0).header("authorization"), "Bearer env-token");
}

TEST_F(DoctorRunTest, APendingLoginIsInProgressFor600Seconds) {
  sign_in();
  const std::uint64_t issued = 1'800'000'000;
  ASSERT_TRUE(config::write_pending_login(t_.env(), "session", issued).ok());
  // The check reads this fake clock, so 600 seconds after issue is exact.
  t_.clock().set_now(std::chrono::system_clock::time_point(std::chrono::seconds(issued + 600)));
  EXPECT_EQ(line_of(doctor(), kPendingLoginCheck), "  Pending login       !  login session in progress");
  t_.clock().advance(std::chrono::seconds(1));
  const std::string stale = doctor();
  EXPECT_EQ(line_of(stale, kPendingLoginCheck), "  Pending login       !  stale login session found");
  // The pending-login row is an extra warning on top of the seven passing rows.
  EXPECT_NE(stale.find("  7 passed, 1 warning\n"), std::string::npos) << stale;
}

TEST_F(DoctorRunTest, DevShowsTheEnvironmentAndChecksTheTokensSpace) {
  // A token whose third part embeds 00112233-4455-6677-8899-aabbccddeeff.
  sign_in(config::Environment::Dev, "brv.tid.AAAAAAARIjNEVWZ3iJmqu8zd7v8");
  // The stored token's embedded ID differs from kWorkspace, so the structure check warns.
  const std::string report = doctor({.environment = config::Environment::Dev});
  EXPECT_EQ(line_of(report, kEnvironmentCheck), "  Environment         ✔  dev → " + server_.base_url());
  EXPECT_EQ(line_of(report, kTokenStructureCheck),
            "  Token structure     !  token: tid (embedded space ID 00112233-4455-6677-8899-aabbccddeeff does not "
            "match workspace Acme (" + std::string(kWorkspace) + "))");
  // In prod no environment line and no structure check.
  sign_in(config::Environment::Prod, "brv.tid");
  const std::string prod = doctor();
  EXPECT_EQ(line_of(prod, kEnvironmentCheck), "");
  EXPECT_EQ(line_of(prod, kTokenStructureCheck), "");
}

TEST_F(DoctorRunTest, ANewerReleaseAndAnUnreachableReleaseHost) {
  sign_in();
  server_.route("GET", "/latest.txt", FakeResponse::text(200, "v0.24.1\n"));
  const std::string newer = doctor();
  // The hint line starts under the detail column.
  EXPECT_NE(newer.find("  CLI version         !  v0.23.35 (v0.24.1 available)\n"
                       "                         hint: run `brv update` to upgrade\n"),
            std::string::npos)
      << newer;
  // A 503 from the release host counts as a failed look-up, not as a version.
  server_.route("GET", "/latest.txt", FakeResponse::text(503, "down"));
  EXPECT_EQ(line_of(doctor(), kCliVersionCheck), "  CLI version         !  v0.23.35 (could not check for updates)");
}

}  // namespace
}  // namespace brv::commands::doctor
