// `logout` in-process against a temp configuration directory (file-based auth).
#include "commands/logout/logout.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "config/credentials.h"
#include "config/global_config.h"
#include "config/workspaces_cache.h"
#include "support/temp_dir.h"
#include "support/test_context.h"

namespace brv::commands::logout {
namespace {

// Each logout copies env_ into a new TestContext, so all state lives in files under the temp home,
// with BRIVEL_KEYRING set to 0 for file-based auth.
class LogoutTest : public ::testing::Test {
protected:
  LogoutTest() : env_{{"BRIVEL_HOME", tmp_.path().string()}, {"BRIVEL_KEYRING", "0"}} {}

  Status logout(config::Environment environment, bool all = false) {
    brv::testing::TestContext t({.run = {.environment = environment}, .saved_token_store = true});
    t.env() = env_;
    return run(t.ctx(), Args{all});
  }

  // A signed-in workspace has a saved token and a cache entry under its environment, and it is
  // made that environment's default.
  void sign_in(config::Environment environment, const std::string& id) {
    ASSERT_TRUE(config::store_saved_token(env_, id, "t-" + id).ok());
    ASSERT_TRUE(config::cache_workspace(env_, environment, id, "N-" + id).ok());
    ASSERT_TRUE(config::set_default_workspace(env_, environment, id).ok());
  }
  bool has_token(const std::string& id) { return config::load_keychain_token(env_, id)->has_value(); }

  brv::testing::TempDir tmp_;
  config::MapEnv env_;
};

TEST_F(LogoutTest, ForgetsOnlyTheSelectedEnvironment) {
  sign_in(config::Environment::Prod, "p1");
  sign_in(config::Environment::Prod, "p2");
  sign_in(config::Environment::Dev, "d1");
  ASSERT_TRUE(config::store_saved_token(env_, "loose", "t").ok());

  // Logging out of prod removes only tokens of workspaces cached for prod, empties that cache and
  // drops its default. The dev workspace and the uncached loose token are untouched.
  ASSERT_TRUE(logout(config::Environment::Prod).ok());
  EXPECT_FALSE(has_token("p1"));
  EXPECT_FALSE(has_token("p2"));
  EXPECT_TRUE(has_token("d1"));
  EXPECT_TRUE(has_token("loose")) << "tokens of uncached workspaces stay";
  EXPECT_TRUE(config::list_cached_workspaces(env_, config::Environment::Prod)->empty());
  EXPECT_EQ(config::list_cached_workspaces(env_, config::Environment::Dev)->size(), 1u);
  EXPECT_EQ(config::read_config_json(env_)->default_workspace_ids,
            (std::map<std::string, std::string>{{"dev", "d1"}}));
}

TEST_F(LogoutTest, AllEnvironments) {
  sign_in(config::Environment::Local, "l1");
  sign_in(config::Environment::Stg, "s1");
  // With all set, the chosen environment doesn't matter: every cached workspace's token, every
  // environment's cache and every default go.
  ASSERT_TRUE(logout(config::Environment::Prod, true).ok());
  EXPECT_FALSE(has_token("l1"));
  EXPECT_FALSE(has_token("s1"));
  EXPECT_TRUE(config::read_config_json(env_)->default_workspace_ids.empty());
  for (config::Environment environment : config::kAllEnvironments) {
    EXPECT_TRUE(config::list_cached_workspaces(env_, environment)->empty());
  }
}

TEST_F(LogoutTest, AnUnreadableWorkspacesFileStopsIt) {
  sign_in(config::Environment::Prod, "p1");
  brv::testing::write_file(tmp_ / "workspaces.json", "{broken");
  // The failure comes before any change, so the token and the default are both still there.
  Status status = logout(config::Environment::Prod);
  ASSERT_FALSE(status.ok());
  EXPECT_TRUE(has_token("p1"));
  EXPECT_EQ(config::read_config_json(env_)->default_workspace_ids.at("prod"), "p1");
}

}  // namespace
}  // namespace brv::commands::logout
