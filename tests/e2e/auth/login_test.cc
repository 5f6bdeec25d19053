// `brv login` and `brv login poll` from outside, against the fake server
// with file-based auth: the two-step flow, the poll's outcomes, and the
// interactive flow on a pseudo-terminal with a fake browser opener.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/brv_runner.h"
#include "support/fake_brivel.h"
#include "support/fake_programs.h"

namespace brv::testing {
namespace {
namespace fs = std::filesystem;

// The fake server answers these two endpoints: init starts a login session, and redeem completes
// it.
constexpr const char* kInitPath = "/api/v3/workersCliLoginInit";
constexpr const char* kRedeemPath = "/api/v3/workersCliLoginRedeem";
// The default init answer. The URL and code reappear verbatim in blocks(), and the session id in
// the pending file and the redeem body.
constexpr const char* kInitBody =
    R"({"sessionId":"sess-1","verificationCode":"WXYZ-9876","browserUrl":"https://brivel.test/confirm?s=1"})";
// A confirmed redeem: token tok-1 for ws-1, named Acme. expect_signed_in looks for exactly these
// values.
constexpr const char* kConfirmed = R"({"status":"confirmed","token":"tok-1","spaceId":"ws-1","spaceName":"Acme"})";

// The stderr hint from a two-step start. It quotes the exact poll command, --env included, so an
// agent can run it as is.
std::string agents_hint(const std::string& poll) {
  return "  hint: For agents: You must show the URL above to the user to click, then run `" + poll +
         "`. The poll command will wait for the user to confirm in the browser and exit once login is complete. "
         "Do not ask the user before polling \u2014 they have already requested to log in.\n";
}

// The stdout of a two-step start: the URL, the verification code and the poll command, each
// indented two spaces, with a blank line around each block.
std::string blocks(const std::string& poll) {
  return "Open this URL in your browser to log in:\n\n"
         "  https://brivel.test/confirm?s=1\n\n"
         "Confirm that this verification code matches what you see in the browser:\n\n"
         "  WXYZ-9876\n\n"
         "Then run this command to complete login:\n\n"
         "  " + poll + "\n\n";
}

class LoginE2eTest : public ::testing::Test {
protected:
  // Every test starts with an init route that answers kInitBody. BRIVEL_BASE_URL sends every brv
  // request to the fake server.
  LoginE2eTest() {
    server_.route("POST", kInitPath, FakeResponse::json(200, kInitBody));
    options_.env = {{"BRIVEL_BASE_URL", server_.base_url()}};
  }

  // Two-step starts keep their session here until a poll either completes it or drops it as
  // expired.
  fs::path pending_file() const { return sandbox_.brivel_home() / "cache" / "pending-login.json"; }

  // Checks all three files a login writes: auth.json pairs ws-1 with tok-1, workspaces.json lists
  // the environment and the name Acme, and config.json makes ws-1 that environment's default.
  void expect_signed_in(const std::string& environment) {
    EXPECT_NE(read_file(sandbox_.brivel_home() / "auth.json").find(R"("ws-1": "tok-1")"), std::string::npos)
        << read_file(sandbox_.brivel_home() / "auth.json");
    const std::string workspaces = read_file(sandbox_.brivel_home() / "workspaces.json");
    EXPECT_NE(workspaces.find("\"" + environment + "\""), std::string::npos) << workspaces;
    EXPECT_NE(workspaces.find(R"("name": "Acme")"), std::string::npos) << workspaces;
    EXPECT_NE(read_file(sandbox_.brivel_home() / "config.json").find("\"" + environment + "\": \"ws-1\""),
              std::string::npos);
  }

  FakeBrivel server_;
  BrvSandbox sandbox_;
  BrvRunOptions options_;
};

TEST_F(LoginE2eTest, TwoStepStartPrintsTheBlocksAndKeepsTheSession) {
  // A --no-browser start prints the blocks, writes a pending file with mode 0600 holding the
  // session id, and sends one unauthenticated POST with body "{}" to init. It neither redeems nor
  // saves a token.
  auto out = sandbox_.run({"login", "--no-browser"}, options_);
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, blocks("brv login poll"));
  EXPECT_EQ(out.err, agents_hint("brv login poll"));

  struct stat info {};
  ASSERT_EQ(::stat(pending_file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_NE(read_file(pending_file()).find(R"("sessionId": "sess-1")"), std::string::npos);

  auto sent = server_.requests_to(kInitPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].body, "{}");
  EXPECT_EQ(sent[0].header("authorization"), std::nullopt);
  EXPECT_EQ(server_.requests_to(kRedeemPath).size(), 0u);
  EXPECT_FALSE(fs::exists(sandbox_.brivel_home() / "auth.json"));
}

TEST_F(LoginE2eTest, WithoutATerminalTheTwoStepFlowRunsAndNamesTheEnvironment) {
  // run() gives brv no terminal, so a plain `login` falls back to the two-step flow. The chosen
  // environment is carried into the printed poll command.
  auto out = sandbox_.run({"--env", "dev", "login"}, options_);
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, blocks("brv login poll --env dev"));
  EXPECT_EQ(out.err, agents_hint("brv login poll --env dev"));
}

TEST_F(LoginE2eTest, ServerTextReachesTheTerminalWithoutEscapes) {
  // Terminal control sequences in server text are stripped. "AB\e[2JCD" prints as ABCD, and the
  // title sequence ending in BEL vanishes from the URL.
  server_.route("POST", kInitPath,
                FakeResponse::json(200, R"({"sessionId":"s","verificationCode":"AB\u001b[2JCD","browserUrl":"https://b/\u001b]0;x\u0007"})"));
  auto out = sandbox_.run({"login", "--no-browser"}, options_);
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_NE(out.out.find("\n  ABCD\n"), std::string::npos) << out.out;
  EXPECT_NE(out.out.find("\n  https://b/\n"), std::string::npos) << out.out;
  EXPECT_EQ(out.out.find('\x1b'), std::string::npos);

  server_.route("POST", kRedeemPath,
                FakeResponse::json(200, R"({"status":"confirmed","token":"t","spaceId":"w","spaceName":"Evil\u001b[31m\nName"})"));
  auto polled = sandbox_.run({"login", "poll"}, options_);
  ASSERT_EQ(polled.exit_code, 0) << polled.err;
  EXPECT_EQ(polled.err, "✔ Logged in to workspace Evil Name\n");
}

TEST_F(LoginE2eTest, StartFailureWritesNothing) {
  // A 403 at init exits 5 and leaves no pending file behind. The empty body leaves a trailing
  // space after "Forbidden".
  server_.route("POST", kInitPath, FakeResponse::text(403, ""));
  auto out = sandbox_.run({"login", "--no-browser"}, options_);
  EXPECT_EQ(out.exit_code, 5);
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(out.err, "error: Login init failed: 403 Forbidden \n");
  EXPECT_FALSE(fs::exists(pending_file()));
}

TEST_F(LoginE2eTest, PollSavesTheCredentialsOnce) {
  // Start and poll both use --env stg. The poll still saves the credentials while BRIVEL_API_TOKEN
  // is set, but it warns that the variable takes precedence.
  ASSERT_EQ(sandbox_.run({"--env", "stg", "login", "--no-browser"}, options_).exit_code, 0);
  server_.route("POST", kRedeemPath, FakeResponse::json(200, kConfirmed));
  BrvRunOptions with_token = options_;
  with_token.env.push_back({"BRIVEL_API_TOKEN", "from-env"});
  auto polled = sandbox_.run({"--env", "stg", "login", "poll"}, with_token);
  ASSERT_EQ(polled.exit_code, 0) << polled.err;
  EXPECT_EQ(polled.out, "");
  EXPECT_EQ(polled.err,
            "✔ Logged in to workspace Acme\n"
            "warning: BRIVEL_API_TOKEN is set and takes precedence over saved credentials.\n");
  EXPECT_FALSE(fs::exists(pending_file()));
  expect_signed_in("stg");
  auto sent = server_.requests_to(kRedeemPath);
  ASSERT_EQ(sent.size(), 1u);
  // The redeem body is exactly the session id from the pending file, and the request carries no
  // authorization header.
  EXPECT_EQ(sent[0].body, R"({"sessionId":"sess-1"})");
  EXPECT_EQ(sent[0].header("authorization"), std::nullopt);

  // The successful poll removed the pending file, so a second poll exits 4 without another redeem
  // request.
  auto again = sandbox_.run({"login", "poll"}, options_);
  EXPECT_EQ(again.exit_code, 4);
  EXPECT_EQ(again.err,
            "error: No pending login session found.\n"
            "  hint: Run 'brv login' first to start a new login session.\n");
  EXPECT_EQ(server_.requests_to(kRedeemPath).size(), 1u);
}

TEST_F(LoginE2eTest, AnExpiredSessionIsDroppedWithoutARequest) {
  // A pending file with issuedAt 1 counts as expired. It is deleted and the poll exits 4 before
  // contacting the server.
  write_file(pending_file(), R"({"sessionId": "old", "issuedAt": 1})");
  auto out = sandbox_.run({"login", "poll"}, options_);
  EXPECT_EQ(out.exit_code, 4);
  EXPECT_EQ(out.err, "error: Login session expired.\n  hint: Run 'brv login' to start a new one.\n");
  EXPECT_FALSE(fs::exists(pending_file()));
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(LoginE2eTest, ARedeemFailureKeepsTheSession) {
  // A 500 from redeem exits 5 but keeps the pending file, so `brv login poll` can be retried.
  // Nothing is saved.
  ASSERT_EQ(sandbox_.run({"login", "--no-browser"}, options_).exit_code, 0);
  server_.route("POST", kRedeemPath, FakeResponse::text(500, "oops"));
  auto out = sandbox_.run({"login", "poll"}, options_);
  EXPECT_EQ(out.exit_code, 5);
  EXPECT_EQ(out.err,
            "error: Login redeem failed: 500 Internal Server Error oops\n"
            "  hint: Run 'brv login poll' to try again, or 'brv login' to start a new session.\n");
  EXPECT_TRUE(fs::exists(pending_file()));
  EXPECT_FALSE(fs::exists(sandbox_.brivel_home() / "auth.json"));
}

class InteractiveLoginE2eTest : public LoginE2eTest {
protected:
  // Redeem confirms at once, and the fake programs' directory goes first on PATH, so brv's
  // xdg-open call reaches the fake.
  InteractiveLoginE2eTest() {
    server_.route("POST", kRedeemPath, FakeResponse::json(200, kConfirmed));
    options_.path_prepend = {programs_.bin_dir()};
  }
  FakePrograms programs_;
};

TEST_F(InteractiveLoginE2eTest, BrowserLoginWithoutCachedWorkspaces) {
  // With no cached workspaces, login goes straight to the browser. The code is printed bold
  // between \e[1m and \e[0m, the fake opener gets exactly the URL, and the prod default is set. No
  // pending file is left.
  programs_.add("xdg-open", FakeBehavior().ignores_stdin());
  auto pty = sandbox_.start_pty({"login"}, options_);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  const std::string& out = pty->output();
  EXPECT_NE(out.find("  Opening browser to log in. Confirm that this verification code matches\r\n"
                     "  what you see in the browser:\r\n\r\n    \x1b[1mWXYZ-9876\x1b[0m\r\n\r\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Authenticated!"), std::string::npos) << out;
  EXPECT_EQ(out.find("Could not open browser"), std::string::npos) << out;
  EXPECT_EQ(out.find("Logged in to workspace"), std::string::npos) << out;
  auto calls = programs_.calls("xdg-open");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"https://brivel.test/confirm?s=1"}));
  expect_signed_in("prod");
  EXPECT_FALSE(fs::exists(pending_file())) << "the interactive flow keeps no pending login";
}

TEST_F(InteractiveLoginE2eTest, AFailingOpenerPrintsTheUrl) {
  // The opener exits 3. The flow then prints the URL for manual use and still completes the
  // sign-in.
  programs_.add("xdg-open", FakeBehavior().exits(3).ignores_stdin());
  auto pty = sandbox_.start_pty({"login"}, options_);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_NE(pty->output().find("Could not open browser automatically. Please visit:\r\n  https://brivel.test/confirm?s=1"),
            std::string::npos)
      << pty->output();
  expect_signed_in("prod");
}

TEST_F(InteractiveLoginE2eTest, PickingACachedWorkspace) {
  programs_.add("xdg-open", FakeBehavior().ignores_stdin());
  write_file(sandbox_.brivel_home() / "workspaces.json",
             R"({"version": "1", "environments": {"prod": {"ws-a": {"id": "ws-a", "name": "Alpha"},)"
             R"( "ws-b": {"id": "ws-b", "name": "Beta"}}}})");
  write_file(sandbox_.brivel_home() / "config.json", R"({"version": "1", "defaultWorkspaceIds": {"prod": "ws-b"}})");
  write_file(sandbox_.brivel_home() / "auth.json", R"({"ws-a": "ta"})");

  // The default (Beta) is preselected; one up chooses Alpha, which has a token.
  auto pty = sandbox_.start_pty({"login"}, options_);
  // Keys are sent only after the menu's last entry has appeared, so the arrow key reaches the
  // picker rather than arriving early.
  ASSERT_TRUE(pty);
  ASSERT_TRUE(pty->wait_for("Log in to new workspace")) << pty->output();
  EXPECT_NE(pty->output().find("Select a workspace"), std::string::npos);
  EXPECT_NE(pty->output().find("❯"), std::string::npos);
  // \e[A is the up-arrow key and \r confirms. Choosing Alpha, which already has a token, makes it
  // the default without any server request.
  pty->send("\x1b[A\r");
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_NE(pty->output().find("Default workspace set to Alpha"), std::string::npos) << pty->output();
  EXPECT_EQ(server_.request_count(), 0u);
  EXPECT_NE(read_file(sandbox_.brivel_home() / "config.json").find(R"("prod": "ws-a")"), std::string::npos);

  // Beta has no token: the warning, then the browser sign-in.
  auto second = sandbox_.start_pty({"login"}, options_);
  // After the first run Alpha is the default and preselected, so one down arrow (\e[B) lands on
  // Beta.
  ASSERT_TRUE(second);
  ASSERT_TRUE(second->wait_for("Log in to new workspace")) << second->output();
  second->send("\x1b[B\r");
  EXPECT_EQ(second->wait_exit(), 0) << second->output();
  EXPECT_NE(second->output().find("Token not found for this workspace. Starting browser login..."), std::string::npos)
      << second->output();
  EXPECT_NE(second->output().find("Authenticated!"), std::string::npos);
  expect_signed_in("prod");
}

}  // namespace
}  // namespace brv::testing
