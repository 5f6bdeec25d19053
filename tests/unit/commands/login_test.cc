// `login poll` and the shared sign-in steps run in-process against a temp
// configuration directory (file-based auth) and a local server; the fake
// clock stands in for the redeem pauses and the age of the pending login.
#include "commands/login/login.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "commands/shared/sign_in_steps.h"
#include "config/credentials.h"
#include "config/global_config.h"
#include "config/pending_login.h"
#include "config/workspaces_cache.h"
#include "support/fake_brivel.h"
#include "support/temp_dir.h"
#include "support/test_context.h"

namespace brv::commands::login {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using brv::testing::FakeBrivel;
using brv::testing::FakeResponse;

// The endpoint that each poll attempt posts the pending session to.
constexpr const char* kRedeemPath = "/api/v3/workersCliLoginRedeem";
// A confirmed answer; its token, workspace ID and name are what a successful poll saves.
constexpr const char* kConfirmed = R"({"status":"confirmed","token":"tok","spaceId":"ws-1","spaceName":"One"})";
// The hint on redeem failures, which keep the pending login so that polling again can work.
constexpr const char* kPollAgain = "Run 'brv login poll' to try again, or 'brv login' to start a new session.";

// Prod needs no flag; every other environment adds --env with its lowercase name.
TEST(LoginTextTest, PollCommandNamesTheEnvironmentOutsideProd) {
  EXPECT_EQ(poll_command_text(config::Environment::Prod), "brv login poll");
  EXPECT_EQ(poll_command_text(config::Environment::Dev), "brv login poll --env dev");
  EXPECT_EQ(poll_command_text(config::Environment::Stg), "brv login poll --env stg");
  EXPECT_EQ(poll_command_text(config::Environment::Local), "brv login poll --env local");
}

TEST(LoginTextTest, DuplicateWorkspaceNames) {
  using E = config::WorkspaceEntry;
  EXPECT_FALSE(shared::has_duplicate_workspace_names({}));
  EXPECT_FALSE(shared::has_duplicate_workspace_names({E{"a", "X"}}));
  // Names compare exactly, so X and x differ; an empty or one-entry list has no duplicates.
  EXPECT_FALSE(shared::has_duplicate_workspace_names({E{"a", "X"}, E{"b", "x"}}));
  // Not neighbours in the given order: still a duplicate.
  EXPECT_TRUE(shared::has_duplicate_workspace_names({E{"a", "X"}, E{"b", "Y"}, E{"c", "X"}}));
}

class LoginPollTest : public ::testing::Test {
protected:
  // env_ and clock_ refer into t_, and tmp_ is its home. This works because members are built in
  // declaration order and t_ precedes them; server_ comes first, so its base URL is ready here.
  LoginPollTest() : env_(t_.env()), clock_(t_.clock()), tmp_(t_.home()) {
    env_.set("BRIVEL_KEYRING", "0");
    env_.set("BRIVEL_BASE_URL", server_.base_url());
  }

  // A run of `login poll` in `environment`.
  Status poll(config::Environment environment = config::Environment::Prod) {
    // Runs through t_.next_run, so files under the same home and the same fake clock carry over
    // between polls.
    return run_login_poll(t_.next_run({.environment = environment}));
  }

  std::uint64_t now() const {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                          clock_.now().time_since_epoch()).count());
  }
  // Writes a pending login whose issue time lies age_seconds before the fake clock's now.
  void start_pending(std::uint64_t age_seconds) {
    ASSERT_TRUE(config::write_pending_login(env_, "s-1", now() - age_seconds).ok());
  }
  bool pending_exists() const { return fs::exists(tmp_ / "cache" / "pending-login.json"); }

  FakeBrivel server_;
  brv::testing::TestContext t_{{.saved_token_store = true}};
  config::MapEnv& env_;
  platform::FakeClock& clock_;
  std::filesystem::path tmp_;
};

TEST_F(LoginPollTest, ConfirmedAfterPendingAnswersSavesEverything) {
  start_pending(10);
  server_.route("POST", kRedeemPath,
                std::vector<FakeResponse>{FakeResponse::json(200, R"({"status":"pending"})"),
                                          FakeResponse::json(200, R"({"status":"pending"})"),
                                          FakeResponse::json(200, kConfirmed)});
  // Two pending answers, then a confirmation, make three requests with a 2-second pause after each
  // pending one. Afterwards the pending file is gone, and the token, the dev workspace cache and
  // the dev default are all saved.
  Status status = poll(config::Environment::Dev);
  ASSERT_TRUE(status.ok()) << status.error().message();
  EXPECT_EQ(server_.requests_to(kRedeemPath).size(), 3u);
  EXPECT_EQ(clock_.sleeps(), (std::vector<platform::Clock::Duration>{2s, 2s}));
  EXPECT_FALSE(pending_exists());

  EXPECT_EQ(*config::load_keychain_token(env_, "ws-1"), std::optional<std::string>("tok"));
  EXPECT_EQ(*config::list_cached_workspaces(env_, config::Environment::Dev),
            (std::vector<config::WorkspaceEntry>{{"ws-1", "One"}}));
  EXPECT_EQ(config::read_config_json(env_)->default_workspace_ids,
            (std::map<std::string, std::string>{{"dev", "ws-1"}}));

  // The session is used up.
  Status again = poll();
  // A second poll finds no pending login and fails as Auth, which exits with status 4.
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().kind(), CliError::Kind::Auth);
  EXPECT_EQ(again.error().message(), "No pending login session found.");
  EXPECT_EQ(again.error().hint(), std::optional<std::string>("Run 'brv login' first to start a new login session."));
  EXPECT_EQ(error::exit_code(again.error()), 4);
}

TEST_F(LoginPollTest, AgeOfThePendingLogin) {
  server_.route("POST", kRedeemPath, FakeResponse::json(200, kConfirmed));
  start_pending(600);
  ASSERT_TRUE(poll().ok()) << "exactly 600 seconds old is still valid";
  EXPECT_EQ(server_.request_count(), 1u);

  // The successful poll used up the earlier session, so a new one is written. At 601 seconds old
  // it fails without a request and is removed.
  start_pending(601);
  Status expired = poll();
  ASSERT_FALSE(expired.ok());
  EXPECT_EQ(expired.error().kind(), CliError::Kind::Auth);
  EXPECT_EQ(expired.error().message(), "Login session expired.");
  EXPECT_EQ(expired.error().hint(), std::optional<std::string>("Run 'brv login' to start a new one."));
  EXPECT_EQ(server_.request_count(), 1u) << "no request for an expired session";
  EXPECT_FALSE(pending_exists());
}

TEST_F(LoginPollTest, ExpiredAnswersRemoveThePendingLogin) {
  // An expired answer and a server that only ever answers pending both end as an expired session,
  // with the pending file removed and no token saved.
  for (const char* answer : {R"({"status":"expired"})", R"({"status":"pending"})"}) {
    start_pending(0);
    server_.route("POST", kRedeemPath, FakeResponse::json(200, answer));
    Status status = poll();
    ASSERT_FALSE(status.ok()) << answer;
    EXPECT_EQ(status.error().message(), "Login session expired.") << answer;
    EXPECT_EQ(status.error().hint(), std::optional<std::string>("Run 'brv login' to start a new one."));
    EXPECT_FALSE(pending_exists()) << answer;
  }
  EXPECT_FALSE(config::load_keychain_token(env_, "ws-1")->has_value());
}

TEST_F(LoginPollTest, RedeemErrorsKeepThePendingLoginAndPointAtPollingAgain) {
  start_pending(0);
  // A 500 answer fails as Api, with the status line and body in the message and exit status 5, and
  // the pending file stays.
  server_.route("POST", kRedeemPath, FakeResponse::text(500, "down"));
  Status failed = poll();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().kind(), CliError::Kind::Api);
  EXPECT_EQ(failed.error().message(), "Login redeem failed: 500 Internal Server Error down");
  EXPECT_EQ(failed.error().hint(), std::optional<std::string>(kPollAgain));
  EXPECT_EQ(error::exit_code(failed.error()), 5);
  EXPECT_TRUE(pending_exists());

  // The kept session can still be redeemed.
  server_.route("POST", kRedeemPath, FakeResponse::json(200, kConfirmed));
  ASSERT_TRUE(poll().ok());
  EXPECT_FALSE(pending_exists());
}

TEST_F(LoginPollTest, ReportDefaultWorkspaceNeedsASavedToken) {
  // With ws-0 as the prod default, reporting ws-1 without a saved token for it returns false and
  // changes nothing.
  ASSERT_TRUE(config::set_default_workspace(env_, config::Environment::Prod, "ws-0").ok());
  commands::Context& ctx = t_.next_run({.environment = config::Environment::Prod});
  auto missing = shared::report_default_workspace(ctx, {"ws-1", "One"});
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
  EXPECT_EQ(config::read_config_json(env_)->default_workspace_ids.at("prod"), "ws-0");

  ASSERT_TRUE(config::store_saved_token(env_, "ws-1", "t").ok());
  // Once ws-1 has a token, the default switches to it and true comes back. A confirmation line
  // goes to standard error, and no request is made.
  auto switched = shared::report_default_workspace(ctx, {"ws-1", "One"});
  ASSERT_TRUE(switched);
  EXPECT_TRUE(*switched);
  EXPECT_EQ(config::read_config_json(env_)->default_workspace_ids.at("prod"), "ws-1");
  EXPECT_EQ(server_.request_count(), 0u);
  EXPECT_EQ(t_.err(), "\xE2\x9C\x94 Default workspace set to One\n");
}

TEST_F(LoginPollTest, SaveStopsAtTheFirstFailure) {
  // workspaces.json unreadable: the token is saved, nothing after it.
  brv::testing::write_file(tmp_ / "workspaces.json", "{broken");
  Status status = shared::save_login_credentials(t_.next_run({.environment = config::Environment::Prod}), "ws-1", "One", "tok");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(*config::load_keychain_token(env_, "ws-1"), std::optional<std::string>("tok"));
  EXPECT_FALSE(fs::exists(tmp_ / "config.json"));
}

}  // namespace
}  // namespace brv::commands::login
