// The Secret Service credential store against a real gnome-keyring-daemon,
// started unlocked inside a private D-Bus session for each test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/spawn.h"
#include "support/keyring_session.h"
#include "support/temp_dir.h"

namespace {

using brv::platform::SpawnOptions;
using brv::platform::Stdio;

// The probe prints one line per operation: "none", "stored", "token=…", "deleted", or
// error=…|cause=…|keychain=….
const std::string kProbe = std::string(BRV_TEST_TOOLS_DIR) + "/keyring_probe";

class KeyringStoreTest : public ::testing::Test {
protected:
  // The test is skipped when the tools needed to start a private session with a Secret Service are
  // not installed.
  void SetUp() override {
    if (!brv::testing::keyring_session_available()) {
      GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed; cannot start a Secret Service";
    }
  }

  // Runs `commands` (shell lines, $P is the probe) after starting an unlocked
  // keyring daemon in a fresh session bus; returns their standard output.
  // The keyring files and the daemon's control socket live in the temp
  // directory.
  std::string in_session(const std::string& commands) {
    // HOME and XDG_CONFIG_HOME are pointed into the temp directory, so the daemon's keyring files
    // land there rather than in the real home.
    const std::string home = dir_.path().string();
    brv::testing::EnvMap env = brv::testing::current_environment();
    env["HOME"] = home;
    env["XDG_CONFIG_HOME"] = home + "/config";
    auto out = brv::testing::run_in_keyring_session(dir_.path(), "P=" + brv::testing::shell_quote(kProbe) + "\n" + commands,
                                                    env);
    // A daemon that fails to start fails the test with its stderr, instead of showing up as a
    // mismatch in the step lines.
    EXPECT_NE(out.exit_code, brv::testing::kKeyringDaemonFailed) << "the keyring daemon did not start: " << out.err;
    return out.out;
  }

  brv::testing::TempDir dir_;
};

TEST_F(KeyringStoreTest, StoresLoadsReplacesAndDeletes) {
  // The second value holds a literal $ and single quotes. The escaping makes the shell pass
  // `second $token 'x'` unchanged, so the load shows it is stored byte for byte. items=1 counts
  // lines starting with "[" in secret-tool's search, which shows that the replacement overwrote
  // one item instead of adding a second. Deleting an entry that is already gone still prints
  // "deleted".
  const std::string out = in_session(
      "$P load ws-1\n"
      "$P store ws-1 'first token'\n"
      "$P load ws-1\n"
      "$P store ws-1 \"second \\$token 'x'\"\n"
      "$P load ws-1\n"
      "echo items=$(secret-tool search --all service brivel-cli account ws-1 2>&1 | grep -c '^\\[')\n"
      "echo lookup=$(secret-tool lookup service brivel-cli account ws-1)\n"
      "$P delete ws-1\n"
      "$P load ws-1\n"
      "$P delete ws-1\n");
  EXPECT_EQ(out,
            "none\n"
            "stored\n"
            "token=first token\n"
            "stored\n"
            "token=second $token 'x'\n"
            "items=1\n"
            "lookup=second $token 'x'\n"
            "deleted\n"
            "none\n"
            "deleted\n");
}

TEST_F(KeyringStoreTest, WorkspacesAreSeparateEntries) {
  // Entries are separate per account: deleting ws-a leaves ws-b. An item stored by another-tool
  // under account ws-b does not change what the probe loads, because the service attribute
  // differs.
  const std::string out = in_session(
      "$P store ws-a token-a\n"
      "$P store ws-b token-b\n"
      "$P delete ws-a\n"
      "$P load ws-a\n"
      "$P load ws-b\n"
      "echo -n other | secret-tool store --label=x service another-tool account ws-b\n"
      "$P load ws-b\n");
  EXPECT_EQ(out, "stored\nstored\ndeleted\nnone\ntoken=token-b\ntoken=token-b\n");
}

TEST_F(KeyringStoreTest, EmptyWorkspaceIdCannotOpenAnEntry) {
  // An empty workspace id fails before any keyring access, and load, store and delete all print
  // the same line.
  const std::string out = in_session("$P load ''\n$P store '' t\n$P delete ''\n");
  const std::string line = "error=Failed to create keychain entry|cause=the account name is empty|keychain=yes\n";
  EXPECT_EQ(out, line + line + line);
}

TEST_F(KeyringStoreTest, UnreachableServiceGivesEachOperationsError) {
  // The session bus points at a path where no socket exists, and HOME is the temp directory, so
  // each operation fails to reach the service.
  std::vector<std::string> environment = brv::platform::environment_with(
      {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir_.path() / "no-bus").string()},
       {"DISPLAY", std::nullopt},
       {"HOME", dir_.path().string()}});
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"load", "ws-1"}, "Failed to fetch token from keychain"},
      {{"store", "ws-1", "tok"}, "Failed to store token in keychain"},
      {{"delete", "ws-1"}, "Failed to delete token from keychain"},
  };
  for (const auto& c : cases) {
    SpawnOptions options;
    options.argv = {kProbe};
    options.argv.insert(options.argv.end(), c.args.begin(), c.args.end());
    options.env = environment;
    options.stdout_mode = Stdio::Pipe;
    // Only stdout is captured, because the probe writes its result line there.
    options.stderr_mode = Stdio::Null;
    auto out = brv::platform::run(options);
    ASSERT_TRUE(out && out->started());
    EXPECT_EQ(out->status.code, 1) << c.args[0];
    // Each operation has its own message: fetch, store or delete. The line must start with
    // error=<message>|cause=.
    EXPECT_EQ(out->stdout_text.rfind("error=" + c.message + "|cause=", 0), 0u) << out->stdout_text;
    EXPECT_NE(out->stdout_text.find("|keychain=yes"), std::string::npos);
    // An empty cause would show up as "|cause=|". The cause must carry the library's own error
    // text.
    EXPECT_EQ(out->stdout_text.find("|cause=|"), std::string::npos) << "the library's error text is the cause";
  }
}

}  // namespace
