// Saved tokens through the configuration layer and the brv binary against a
// real Secret Service (gnome-keyring-daemon in a private D-Bus session), and
// the same round trip with file-based auth.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/brv_runner.h"
#include "support/keyring_session.h"

namespace brv::testing {
namespace {

// Store, replace, load, delete through the configuration layer; prints one
// line per step and, at the end, what the Secret Service holds.
const std::string kRoundTrip =
    "$P mode\n"
    "$P load ws-1\n"
    "$P store ws-1 first\n"
    "$P store ws-2 other\n"
    "$P store ws-1 'second token'\n"
    "$P load ws-1\n"
    "$P load ws-2\n"
    "$P delete ws-2\n"
    "$P delete ws-2\n"
    "$P load ws-2\n"
    "echo keyring=$(secret-tool lookup service brivel-cli account ws-1)\n";

// Every test gets a fresh BrvSandbox, and the whole fixture is skipped when the session tools are
// not installed.
class KeyringCredentialsTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!keyring_session_available()) GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
  }

  // Runs `script` in a keyring session with the sandbox's environment
  // (BRIVEL_KEYRING as given); $P is token_store_probe and $B is brv.
  ProcessResult in_session(const std::string& script, const EnvOverrides& overrides) {
    // The environment is the one a brv run in this sandbox would get, with the overrides applied.
    // The prelude then moves into the work directory and binds P and B, so scripts can call both
    // programs by those names.
    BrvRunOptions options;
    options.env = overrides;
    EnvMap env = sandbox_.environment(options);
    const std::string prelude = "cd " + shell_quote(sandbox_.work().string()) + "\n" +
                                "P=" + shell_quote(test_tool("token_store_probe")) + "\n" +
                                "B=" + shell_quote(brv_binary()) + "\n";
    // The script and the keyring daemon share one private session bus, so secret-tool in the
    // script sees exactly what the probe and brv stored.
    auto out = run_in_keyring_session(sandbox_.root(), prelude + script, env);
    // kKeyringDaemonFailed is the exit code reserved for a daemon that never started. Matching it
    // tells that setup failure apart from a failing script step.
    EXPECT_NE(out.exit_code, kKeyringDaemonFailed) << "the keyring daemon did not start: " << out.err;
    return out;
  }

  BrvSandbox sandbox_;
};

TEST_F(KeyringCredentialsTest, RoundTripInTheSecretService) {
  // With BRIVEL_KEYRING unset, the keyring is the store. A second delete of ws-2 still prints
  // "deleted", and secret-tool finds the last value stored for ws-1. No auth.json is created.
  auto out = in_session(kRoundTrip, {{"BRIVEL_KEYRING", std::nullopt}});
  EXPECT_EQ(out.out,
            "keyring\nnone\nstored\nstored\nstored\ntoken=second token\ntoken=other\ndeleted\ndeleted\nnone\n"
            "keyring=second token\n")
      << out.err;
  EXPECT_FALSE(std::filesystem::exists(sandbox_.brivel_home() / "auth.json"));
}

TEST_F(KeyringCredentialsTest, RoundTripInThePrivateTokenFile) {
  // BRIVEL_KEYRING=0 gives the same step lines from the file store, while secret-tool finds
  // nothing. auth.json keeps only ws-1 after ws-2 is deleted, with no final line end.
  auto out = in_session(kRoundTrip, {{"BRIVEL_KEYRING", "0"}});
  EXPECT_EQ(out.out,
            "file\nnone\nstored\nstored\nstored\ntoken=second token\ntoken=other\ndeleted\ndeleted\nnone\n"
            "keyring=\n")
      << out.err;
  const auto auth = sandbox_.brivel_home() / "auth.json";
  EXPECT_EQ(read_file(auth), "{\n  \"ws-1\": \"second token\"\n}");
  struct stat st {};
  ASSERT_EQ(::stat(auth.c_str(), &st), 0);
  // Masking with 07777 keeps the setuid, setgid and sticky bits as well as the permissions, so any
  // of them being set would also fail this check.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(KeyringCredentialsTest, EmptyKeyringVariableMeansTheStoreWhateverConfigSays) {
  // config.json turns the keyring off, yet an empty BRIVEL_KEYRING still gives keyring mode and
  // the token reaches the Secret Service. Only with the variable unset does the config's choice of
  // file mode apply.
  write_file(sandbox_.brivel_home() / "config.json", R"({"version": "1", "keyring": false})");
  auto out = in_session("$P mode\n$P store ws-1 t\necho keyring=$(secret-tool lookup service brivel-cli account ws-1)\n",
                        {{"BRIVEL_KEYRING", ""}});
  EXPECT_EQ(out.out, "keyring\nstored\nkeyring=t\n") << out.err;
  auto from_config = in_session("$P mode\n", {{"BRIVEL_KEYRING", std::nullopt}});
  EXPECT_EQ(from_config.out, "file\n");
}

TEST_F(KeyringCredentialsTest, AuthTokenReadsTheSavedToken) {
  // brv resolves prod's default workspace, ws-1, and reads the token that the probe put in the
  // keyring. Without a terminal it prints the bare token, then the --json object.
  write_file(sandbox_.brivel_home() / "config.json",
             R"({"version": "1", "defaultWorkspaceIds": {"prod": "ws-1"}})");
  auto out = in_session("$P store ws-1 'secret token'\n$B auth token\n$B auth token --json\n",
                        {{"BRIVEL_KEYRING", std::nullopt}});
  EXPECT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, "stored\nsecret token\n{\n  \"token\": \"secret token\"\n}\n");
}

TEST_F(KeyringCredentialsTest, NukeDeletesTheCachedWorkspacesTokensOnly) {
  // nuke removes the tokens of every workspace cached in workspaces.json, across both
  // environments, and then the file itself. ws-3 is not cached, so its token survives. 2>&1 puts
  // brv's success line into the captured output in step order.
  write_file(sandbox_.brivel_home() / "workspaces.json",
             R"({"version": "1", "environments": {"prod": {"ws-1": {"id": "ws-1", "name": "One"}},)"
             R"( "dev": {"ws-2": {"id": "ws-2", "name": "Two"}}}})");
  auto out = in_session(
      "$P store ws-1 a\n$P store ws-2 b\n$P store ws-3 c\n"
      "$B nuke --yes 2>&1\n"
      "$P load ws-1\n$P load ws-2\n$P load ws-3\n",
      {{"BRIVEL_KEYRING", std::nullopt}});
  EXPECT_EQ(out.out, "stored\nstored\nstored\n✔ All Brivel CLI data removed\nnone\nnone\ntoken=c\n") << out.err;
  EXPECT_FALSE(std::filesystem::exists(sandbox_.brivel_home() / "workspaces.json"));
}

TEST(KeyringUnreachableTest, StoreErrorsCarryTheFixedHint) {
  BrvSandbox sandbox;
  BrvRunOptions options;
  // The bus address points at a socket that does not exist, so fetching the token fails. The error
  // carries a hint about file-based auth, and only --verbose adds the "caused by:" chain.
  options.env = {{"BRIVEL_KEYRING", std::nullopt},
                 {"BRIVEL_WORKSPACE_ID", "ws-1"},
                 {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (sandbox.root() / "no-bus").string()}};
  auto out = sandbox.run({"auth", "token"}, options);
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_EQ(out.err,
            "error: Failed to fetch token from keychain\n"
            "  hint: Set BRIVEL_KEYRING=0 to use file-based auth instead of the OS keychain.\n");
  auto verbose = sandbox.run({"--verbose", "auth", "token"}, options);
  EXPECT_NE(verbose.err.find("caused by:"), std::string::npos) << verbose.err;
}

}  // namespace
}  // namespace brv::testing
