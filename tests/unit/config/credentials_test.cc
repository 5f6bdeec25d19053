// The choice of token store and the file-based store behind load, store and
// delete of a workspace's saved token.
#include "config/credentials.h"

#include "config/token_store.h"
#include "config_test_util.h"

namespace brv::config {
namespace {
namespace fs = std::filesystem;
using Kind = CliError::Kind;

// Fixture on the shared state-directory base; setting BRIVEL_KEYRING to "0" on env_ makes every
// test that uses env_ run in file mode, so token operations read and write auth.json in the
// temporary directory.
class CredentialsTest : public test::StateDirTest {
protected:
  CredentialsTest() { env_.set("BRIVEL_KEYRING", "0"); }
};

TEST_F(CredentialsTest, StoreChoiceFollowsTheVariableThenConfig) {
  struct Case {
    std::string name;
    std::optional<std::string> keyring_var;
    std::optional<std::string> config;
    bool file_auth;
  };
  // Each case gives BRIVEL_KEYRING (or leaves it unset) and the config text, then expects
  // use_file_auth's answer. The variable decides whenever it is valid UTF-8: "0" means file auth
  // without reading config, and any other value, the empty one included, means not file auth. Only
  // when it is unset or not UTF-8 does config's keyring field decide: false gives file auth; true,
  // an absent field or no config gives not.
  const std::vector<Case> cases = {
      {"0 wins over keyring true", "0", R"({"version": "1", "keyring": true})", true},
      {"empty value means the store, config not read", "", R"({"version": "1", "keyring": false})", false},
      {"any other value means the store", "no", R"({"version": "1", "keyring": false})", false},
      {"0 does not read a broken config", "0", "[", true},
      {"unset and no config", std::nullopt, std::nullopt, false},
      {"unset, keyring false", std::nullopt, R"({"version": "1", "keyring": false})", true},
      {"unset, keyring true", std::nullopt, R"({"version": "1", "keyring": true})", false},
      {"unset, keyring absent", std::nullopt, R"({"version": "1"})", false},
      {"value that is not UTF-8 counts as unset", "\xff", R"({"version": "1", "keyring": false})", true},
  };
  for (const auto& c : cases) {
    // Removing config.json first stops one case's file from leaking into a later case that expects
    // no config.
    fs::remove(path("config.json"));
    if (c.config) put("config.json", *c.config);
    // A fresh MapEnv per case, so the fixture's BRIVEL_KEYRING=0 does not apply here; only
    // BRIVEL_HOME points at the temporary directory.
    MapEnv env{{"BRIVEL_HOME", tmp_.path().string()}};
    if (c.keyring_var) env.set("BRIVEL_KEYRING", *c.keyring_var);
    auto file_auth = use_file_auth(env);
    ASSERT_TRUE(file_auth.ok()) << c.name << ": " << file_auth.error().message();
    EXPECT_EQ(*file_auth, c.file_auth) << c.name;
  }
}

// This env has no BRIVEL_KEYRING, so config.json is consulted. Its parse failure makes load, store
// and delete all fail with a Json error, and the last check shows that no auth.json was created.
TEST_F(CredentialsTest, BrokenConfigFailsEveryOperationBeforeAnyStore) {
  put("config.json", "[");
  MapEnv env{{"BRIVEL_HOME", tmp_.path().string()}};
  auto load = load_keychain_token(env, "ws-1");
  ASSERT_FALSE(load.ok());
  test::expect_error(load.error(), Kind::Json, "Failed to parse config.json");
  auto store = store_saved_token(env, "ws-1", "t");
  ASSERT_FALSE(store.ok());
  test::expect_error(store.error(), Kind::Json, "Failed to parse config.json");
  auto removed = delete_saved_token(env, "ws-1");
  ASSERT_FALSE(removed.ok());
  test::expect_error(removed.error(), Kind::Json, "Failed to parse config.json");
  EXPECT_FALSE(fs::exists(path("auth.json")));
}

TEST_F(CredentialsTest, FileModeStoresReplacesAndDeletes) {
  ASSERT_TRUE(store_saved_token(env_, "ws-a", "token-a").ok());
  ASSERT_TRUE(store_saved_token(env_, "ws-b", "token-b").ok());
  // One flat JSON object maps each workspace id to its token, indented by two spaces and with no
  // trailing newline.
  EXPECT_EQ(get("auth.json"), "{\n  \"ws-a\": \"token-a\",\n  \"ws-b\": \"token-b\"\n}");
  EXPECT_EQ(test::file_mode(path("auth.json")), 0600u);

  // Storing under an existing workspace replaces its token rather than adding a second entry.
  ASSERT_TRUE(store_saved_token(env_, "ws-a", "token-a2").ok());
  auto a = load_keychain_token(env_, "ws-a");
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(*a, std::optional<std::string>("token-a2"));

  ASSERT_TRUE(delete_saved_token(env_, "ws-b").ok());
  // Deleting a workspace that is already absent still succeeds.
  ASSERT_TRUE(delete_saved_token(env_, "ws-b").ok()) << "deleting twice is fine";
  auto b = load_keychain_token(env_, "ws-b");
  ASSERT_TRUE(b.ok());
  EXPECT_FALSE(b->has_value());
  EXPECT_EQ(get("auth.json"), "{\n  \"ws-a\": \"token-a2\"\n}");
  EXPECT_EQ(test::file_mode(path("auth.json")), 0600u);
  // No entry whose name begins with ".tmp" may remain in the state directory after the stores and
  // deletes.
  for (const auto& entry : fs::directory_iterator(tmp_.path())) {
    EXPECT_NE(entry.path().filename().string().rfind(".tmp", 0), 0u) << "left behind: " << entry.path();
  }
}

// Only XDG_CONFIG_HOME is set, so the config directory is tmp/brivel, which does not exist yet. A
// load there reports no token and creates nothing. A delete creates the directory with mode 0700
// and writes the empty object "{}" with mode 0600.
TEST_F(CredentialsTest, LoadFromMissingFileCreatesNothingAndDeleteWritesEmptyObject) {
  // With XDG_CONFIG_HOME the configuration directory does not exist yet.
  MapEnv env{{"XDG_CONFIG_HOME", tmp_.path().string()}, {"BRIVEL_KEYRING", "0"}};
  const fs::path dir = tmp_ / "brivel";
  auto loaded = load_keychain_token(env, "ws-1");
  ASSERT_TRUE(loaded.ok());
  EXPECT_FALSE(loaded->has_value());
  EXPECT_FALSE(fs::exists(dir));

  ASSERT_TRUE(delete_saved_token(env, "ws-1").ok());
  EXPECT_EQ(brv::testing::read_file(dir / "auth.json"), "{}");
  EXPECT_EQ(test::file_mode(dir), 0700u);
  EXPECT_EQ(test::file_mode(dir / "auth.json"), 0600u);
}

// An auth.json that holds a JSON array instead of an object makes every operation fail with a Json
// parse error, and the file's bytes stay unchanged.
TEST_F(CredentialsTest, MalformedAuthFileFailsEveryOperationAndStaysUntouched) {
  put("auth.json", R"(["ws-1", "t"])");
  auto load = load_keychain_token(env_, "ws-1");
  ASSERT_FALSE(load.ok());
  test::expect_error(load.error(), Kind::Json, "Failed to parse auth.json");
  auto store = store_saved_token(env_, "ws-1", "t");
  ASSERT_FALSE(store.ok());
  test::expect_error(store.error(), Kind::Json, "Failed to parse auth.json");
  auto removed = delete_saved_token(env_, "ws-1");
  ASSERT_FALSE(removed.ok());
  test::expect_error(removed.error(), Kind::Json, "Failed to parse auth.json");
  EXPECT_EQ(get("auth.json"), R"(["ws-1", "t"])");
}

// Storing through a symlinked auth.json writes the target file (its content and mode 0600), and
// auth.json is still a link afterwards.
TEST_F(CredentialsTest, WriteThroughALinkReplacesTheLinkedFile) {
  // A user who keeps auth.json elsewhere and links it in keeps the link.
  brv::testing::write_file(tmp_ / "elsewhere" / "tokens.json", "{}");
  fs::create_symlink(tmp_ / "elsewhere" / "tokens.json", path("auth.json"));
  ASSERT_TRUE(store_saved_token(env_, "ws-1", "t").ok());
  EXPECT_TRUE(fs::is_symlink(path("auth.json")));
  EXPECT_EQ(brv::testing::read_file(tmp_ / "elsewhere" / "tokens.json"), "{\n  \"ws-1\": \"t\"\n}");
  EXPECT_EQ(test::file_mode(tmp_ / "elsewhere" / "tokens.json"), 0600u);
}

// write_auth_json and read_auth_json round-trip an AuthMap through auth.json. A BRIVEL_HOME that
// names a missing directory passes the directory lookup's message through unchanged.
TEST_F(CredentialsTest, AuthJsonHelpersUseTheConfigurationDirectory) {
  platform::AuthMap map{{"ws-1", "t1"}};
  ASSERT_TRUE(write_auth_json(env_, map).ok());
  auto back = read_auth_json(env_);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, map);
  EXPECT_EQ(get("auth.json"), "{\n  \"ws-1\": \"t1\"\n}");

  MapEnv missing{{"BRIVEL_HOME", (tmp_ / "nope").string()}};
  auto failed = read_auth_json(missing);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message(), "BRIVEL_HOME is set but does not point to an existing directory");
}

}  // namespace
}  // namespace brv::config
