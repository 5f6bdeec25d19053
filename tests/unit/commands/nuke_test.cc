// `nuke` run in-process against a temp configuration directory with
// file-based auth; the prompt itself is covered under a pseudo-terminal by
// the end-to-end tests.
#include "commands/nuke/nuke.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "config/credentials.h"
#include "support/temp_dir.h"
#include "support/test_context.h"

namespace brv::commands::nuke {
namespace {
namespace fs = std::filesystem;

// One cached workspace in prod and one in dev; nuke reads this file to find which tokens to
// delete.
constexpr const char* kWorkspaces =
    R"({"version": "1", "environments": {"prod": {"ws-p": {"id": "ws-p", "name": "P"}},)"
    R"( "dev": {"ws-d": {"id": "ws-d", "name": "D"}}}})";

class NukeTest : public ::testing::Test {
protected:
  NukeTest() : env_{{"BRIVEL_HOME", tmp_.path().string()}, {"BRIVEL_KEYRING", "0"}} {}

  // yes skips the prompt; the two flags set whether stdin and stderr are terminals.
  Status nuke(bool yes, bool stdin_tty = false, bool stderr_tty = false) {
    brv::testing::TestContext t({.stdin_tty = stdin_tty, .stderr_tty = stderr_tty, .saved_token_store = true});
    t.env() = env_;
    return run(t.ctx(), Args{yes});
  }

  // Everything a signed-in machine has, plus what nuke must leave alone.
  void sign_in() {
    // ws-other has a token but no cache entry, and cache/cache.json is not among the files nuke
    // removes.
    brv::testing::write_file(tmp_ / "workspaces.json", kWorkspaces);
    brv::testing::write_file(tmp_ / "config.json", R"({"version": "1", "defaultWorkspaceIds": {"prod": "ws-p"}})");
    ASSERT_TRUE(config::store_saved_token(env_, "ws-p", "tp").ok());
    ASSERT_TRUE(config::store_saved_token(env_, "ws-d", "td").ok());
    ASSERT_TRUE(config::store_saved_token(env_, "ws-other", "to").ok());
    brv::testing::write_file(tmp_ / "cache" / "pending-login.json", R"({"sessionId": "s", "issuedAt": 1})");
    brv::testing::write_file(tmp_ / "cache" / "cache.json", "{}");
  }

  brv::testing::TempDir tmp_;
  config::MapEnv env_;
};

TEST_F(NukeTest, RefusesWithoutATerminalAndRemovesNothing) {
  sign_in();
  // Without --yes, each combination lacking a terminal on stdin or stderr is refused as a User
  // error with exit status 1, before anything is removed.
  for (auto [in, err] : {std::pair{false, false}, std::pair{true, false}, std::pair{false, true}}) {
    auto status = nuke(false, in, err);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().kind(), CliError::Kind::User);
    EXPECT_EQ(status.error().message(), "Cannot confirm in a non-interactive environment.");
    EXPECT_EQ(status.error().hint(), std::optional<std::string>("Use --yes to skip the confirmation prompt."));
    EXPECT_EQ(error::exit_code(status.error()), 1);
  }
  // auth.json is where the file-based tokens are kept.
  for (const char* name : {"workspaces.json", "config.json", "auth.json", "cache/pending-login.json"}) {
    EXPECT_TRUE(fs::exists(tmp_ / name)) << name;
  }
}

TEST_F(NukeTest, YesRemovesTokensThenFilesAndThePendingLogin) {
  sign_in();
  ASSERT_TRUE(nuke(true).ok());
  for (const char* name : {"workspaces.json", "config.json", "auth.json", "cache/pending-login.json"}) {
    EXPECT_FALSE(fs::exists(tmp_ / name)) << name;
  }
  // The four files are removed, while cache/cache.json stays.
  EXPECT_TRUE(fs::exists(tmp_ / "cache" / "cache.json"));
}

TEST_F(NukeTest, NothingThereIsStillASuccess) {
  // With no files at all, nuke still succeeds and creates nothing.
  ASSERT_TRUE(nuke(true).ok());
  EXPECT_FALSE(fs::exists(tmp_ / "auth.json"));
  EXPECT_FALSE(fs::exists(tmp_ / "config.json"));
}

TEST_F(NukeTest, RemovalFailureStopsAndARerunFinishes) {
  sign_in();
  fs::remove(tmp_ / "config.json");
  // A non-empty directory at config.json makes its removal fail, giving an Io error with the
  // underlying cause attached.
  fs::create_directories(tmp_ / "config.json" / "in-the-way");
  auto status = nuke(true);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().kind(), CliError::Kind::Io);
  EXPECT_EQ(status.error().message(), "Failed to remove " + (tmp_ / "config.json").string());
  ASSERT_NE(status.error().source(), nullptr);
  // The order is tokens of cached workspaces, then config.json, then workspaces.json, so the
  // failure leaves the cache in place to name the workspaces for a rerun.
  EXPECT_TRUE(fs::exists(tmp_ / "workspaces.json")) << "not reached";
  // The cached workspaces' tokens went first; another workspace's stays.
  EXPECT_EQ(brv::testing::read_file(tmp_ / "auth.json"), "{\n  \"ws-other\": \"to\"\n}");

  fs::remove_all(tmp_ / "config.json");
  // With the obstacle gone, the rerun completes and removes workspaces.json and auth.json too.
  ASSERT_TRUE(nuke(true).ok());
  EXPECT_FALSE(fs::exists(tmp_ / "workspaces.json"));
  EXPECT_FALSE(fs::exists(tmp_ / "auth.json"));
}

TEST_F(NukeTest, UnreadableWorkspaceCacheRemovesNothing) {
  sign_in();
  brv::testing::write_file(tmp_ / "workspaces.json", "{");
  auto status = nuke(true);
  // The cache is parsed before anything is removed, so a parse failure leaves config.json and
  // every token in place.
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), "Failed to parse workspaces.json");
  EXPECT_TRUE(fs::exists(tmp_ / "config.json"));
  auto token = config::load_keychain_token(env_, "ws-p");
  ASSERT_TRUE(token.ok());
  EXPECT_EQ(*token, std::optional<std::string>("tp"));
}

TEST_F(NukeTest, RemoveFileIfExists) {
  // A missing file counts as success.
  EXPECT_TRUE(remove_file_if_exists(tmp_ / "absent").ok());
  brv::testing::write_file(tmp_ / "present", "x");
  EXPECT_TRUE(remove_file_if_exists(tmp_ / "present").ok());
  EXPECT_FALSE(fs::exists(tmp_ / "present"));
}

}  // namespace
}  // namespace brv::commands::nuke
