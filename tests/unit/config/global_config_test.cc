/*
 * Tests reading and writing config.json, a record of a version string, a default workspace id per
 * environment, an experiment list and an optional keyring flag. read_config_json returns the
 * default record for a missing file and rejects malformed or non-UTF-8 text. write_config_json
 * writes a fixed pretty layout with mode 0600 and creates the config directory with 0700.
 * set_default_workspace and clear_default_workspace read the file, change one environment's entry
 * and write it back, so a failed read stops them before the file changes; setting an unchanged
 * value skips the write.
 */
#include "config/global_config.h"

#include "config_test_util.h"

namespace brv::config {
namespace {
namespace fs = std::filesystem;
using Kind = CliError::Kind;

class GlobalConfigTest : public test::StateDirTest {};

TEST_F(GlobalConfigTest, MissingFileReadsAsDefaultAndCreatesNothing) {
  auto config = read_config_json(env_);
  ASSERT_TRUE(config.ok());
  EXPECT_EQ(*config, GlobalConfig{});
  EXPECT_EQ(config->version, "1");
  EXPECT_FALSE(config->keyring.has_value());
  EXPECT_FALSE(fs::exists(path("config.json")));
}

// Clearing writes the default record even when there is nothing to remove: version "1" and an
// empty defaultWorkspaceIds, with experiments and keyring left out.
TEST_F(GlobalConfigTest, ClearOnMissingFileWritesTheDefaultRecord) {
  ASSERT_TRUE(clear_default_workspace(env_, Environment::Prod).ok());
  EXPECT_EQ(get("config.json"), "{\n  \"version\": \"1\",\n  \"defaultWorkspaceIds\": {}\n}");
  EXPECT_EQ(test::file_mode(path("config.json")), 0600u);
}

TEST_F(GlobalConfigTest, GoldenBytesOfAFullRecord) {
  GlobalConfig config;
  config.version = "1";
  config.default_workspace_ids = {{"prod", "ws-p"}, {"dev", "ws-d"}};
  config.experiments = {"zeta", "alpha"};
  config.keyring = false;
  ASSERT_TRUE(write_config_json(env_, config).ok());
  // defaultWorkspaceIds keys come out sorted (dev before prod), while experiments keep their given
  // order. keyring false is written because it is set, and reading back gives an equal record.
  EXPECT_EQ(get("config.json"),
            "{\n"
            "  \"version\": \"1\",\n"
            "  \"defaultWorkspaceIds\": {\n"
            "    \"dev\": \"ws-d\",\n"
            "    \"prod\": \"ws-p\"\n"
            "  },\n"
            "  \"experiments\": [\n"
            "    \"zeta\",\n"
            "    \"alpha\"\n"
            "  ],\n"
            "  \"keyring\": false\n"
            "}");
  auto back = read_config_json(env_);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, config);
}

// On read, the old key defaultSpaceIds is accepted, the version is kept as given, a null keyring
// reads as absent and unknown fields are ignored. The next write uses defaultWorkspaceIds, keeps
// unrecognised environment keys such as "weird", and drops the empty experiments and the absent
// keyring.
TEST_F(GlobalConfigTest, ReadsOldNameAndWritesNewOne) {
  put("config.json",
      R"({"defaultSpaceIds": {"prod": "ws-1", "weird": "x"}, "version": "7", "experiments": [], "keyring": null,
          "unknown": {"deep": [1, 2, {"x": null}]}})");
  auto config = read_config_json(env_);
  ASSERT_TRUE(config.ok()) << config.error().source()->text();
  EXPECT_EQ(config->version, "7");
  EXPECT_EQ(config->default_workspace_ids.at("prod"), "ws-1");
  EXPECT_TRUE(config->experiments.empty());
  EXPECT_FALSE(config->keyring.has_value());

  ASSERT_TRUE(set_default_workspace(env_, Environment::Dev, "ws-2").ok());
  EXPECT_EQ(get("config.json"),
            "{\n"
            "  \"version\": \"7\",\n"
            "  \"defaultWorkspaceIds\": {\n"
            "    \"dev\": \"ws-2\",\n"
            "    \"prod\": \"ws-1\",\n"
            "    \"weird\": \"x\"\n"
            "  }\n"
            "}");
}

// An update writes back the file's keyring true and its experiment list unchanged.
TEST_F(GlobalConfigTest, KeyringTrueSurvivesAnUpdate) {
  put("config.json", R"({"version": "1", "keyring": true, "experiments": ["a"]})");
  ASSERT_TRUE(clear_default_workspace(env_, Environment::Prod).ok());
  EXPECT_EQ(get("config.json"),
            "{\n  \"version\": \"1\",\n  \"defaultWorkspaceIds\": {},\n  \"experiments\": [\n    \"a\"\n  ],\n"
            "  \"keyring\": true\n}");
}

TEST_F(GlobalConfigTest, ParseFailures) {
  struct Case {
    const char* text;
    const char* cause;
  };
  // Each case must fail as a Json error whose cause contains the given text. Using both the old
  // and the new key counts as a duplicate of defaultWorkspaceIds in either order.
  const Case cases[] = {
      {"", "EOF while parsing a value"},
      {R"({"defaultWorkspaceIds": {}})", "missing field `version`"},
      {R"({"version": "1", "defaultSpaceIds": {}, "defaultWorkspaceIds": {}})", "duplicate field `defaultWorkspaceIds`"},
      {R"({"version": "1", "defaultWorkspaceIds": {}, "defaultSpaceIds": {}})", "duplicate field `defaultWorkspaceIds`"},
      {R"({"version": "1", "version": "1"})", "duplicate field `version`"},
      {R"({"version": 1})", "invalid type"},
      {R"({"version": "1", "keyring": "yes"})", "invalid type"},
      {R"({"version": "1"} {})", "trailing characters"},
  };
  for (const auto& c : cases) {
    put("config.json", c.text);
    auto config = read_config_json(env_);
    ASSERT_FALSE(config.ok()) << c.text;
    test::expect_error(config.error(), Kind::Json, "Failed to parse config.json", c.cause);
    // An update stops at the read and leaves the file alone.
    EXPECT_FALSE(set_default_workspace(env_, Environment::Prod, "ws").ok());
    EXPECT_FALSE(clear_default_workspace(env_, Environment::Prod).ok());
    EXPECT_EQ(get("config.json"), c.text);
  }
  // Trailing white space after the object is accepted, including tabs and CR LF.
  put("config.json", "{\"version\": \"1\"}  \n\t\r\n");
  EXPECT_TRUE(read_config_json(env_).ok());
}

// A directory in place of config.json and a file with an invalid UTF-8 byte are both Io read
// errors, not Json errors.
TEST_F(GlobalConfigTest, UnreadableFileIsAnIoError) {
  fs::create_directories(path("config.json"));
  auto config = read_config_json(env_);
  ASSERT_FALSE(config.ok());
  test::expect_error(config.error(), Kind::Io, "Failed to read config.json", "not a regular file");

  fs::remove(path("config.json"));
  put("config.json", "{\"version\": \"\xff\"}");
  config = read_config_json(env_);
  ASSERT_FALSE(config.ok());
  test::expect_error(config.error(), Kind::Io, "Failed to read config.json", "valid UTF-8");
}

// A non-empty directory at config.json makes the write fail with an Io error, and no
// ".tmp"-prefixed file is left beside it.
TEST_F(GlobalConfigTest, FailedWriteIsAnIoErrorAndLeavesNoTemp) {
  fs::create_directories(path("config.json") / "inside");
  auto status = write_config_json(env_, GlobalConfig{});
  ASSERT_FALSE(status.ok());
  test::expect_error(status.error(), Kind::Io, "Failed to write config.json", "os error");
  for (const auto& entry : fs::directory_iterator(tmp_.path())) {
    EXPECT_NE(entry.path().filename().string().rfind(".tmp", 0), 0u) << entry.path();
  }
}

// set_old_mtime backdates the file so that any rewrite shows in mtime_ns. Setting the same id for
// the same environment must leave both the time and the bytes alone, while the same id under
// another environment counts as a change and is written.
TEST_F(GlobalConfigTest, SettingTheSameDefaultLeavesTheFileUntouched) {
  ASSERT_TRUE(set_default_workspace(env_, Environment::Prod, "ws-1").ok());
  std::string before = get("config.json");
  test::set_old_mtime(path("config.json"));
  long long old = test::mtime_ns(path("config.json"));

  ASSERT_TRUE(set_default_workspace(env_, Environment::Prod, "ws-1").ok());
  EXPECT_EQ(test::mtime_ns(path("config.json")), old);
  EXPECT_EQ(get("config.json"), before);

  // Same ID under another environment, or another ID: written.
  ASSERT_TRUE(set_default_workspace(env_, Environment::Stg, "ws-1").ok());
  EXPECT_NE(test::mtime_ns(path("config.json")), old);
  ASSERT_TRUE(set_default_workspace(env_, Environment::Prod, "ws-2").ok());
  auto config = read_config_json(env_);
  ASSERT_TRUE(config.ok());
  EXPECT_EQ(config->default_workspace_ids,
            (std::map<std::string, std::string>{{"prod", "ws-2"}, {"stg", "ws-1"}}));
}

// Clearing Prod removes only its key; Local's entry stays.
TEST_F(GlobalConfigTest, ClearRemovesOnlyThatEnvironment) {
  ASSERT_TRUE(set_default_workspace(env_, Environment::Prod, "p").ok());
  ASSERT_TRUE(set_default_workspace(env_, Environment::Local, "l").ok());
  ASSERT_TRUE(clear_default_workspace(env_, Environment::Prod).ok());
  auto config = read_config_json(env_);
  ASSERT_TRUE(config.ok());
  EXPECT_EQ(config->default_workspace_ids, (std::map<std::string, std::string>{{"local", "l"}}));
}

TEST_F(GlobalConfigTest, WritingCreatesTheConfigDirectory) {
  MapEnv env{{"XDG_CONFIG_HOME", tmp_.path().string()}};
  ASSERT_TRUE(write_config_json(env, GlobalConfig{}).ok());
  EXPECT_TRUE(fs::exists(path("brivel") / "config.json"));
  EXPECT_EQ(test::file_mode(path("brivel")), 0700u);
}

// A directory lookup error comes through as the same User error from both the read and the set.
TEST_F(GlobalConfigTest, DirectoryErrorsPassThrough) {
  MapEnv env{{"BRIVEL_HOME", path("missing").string()}};
  auto config = read_config_json(env);
  ASSERT_FALSE(config.ok());
  EXPECT_EQ(config.error().kind(), Kind::User);
  EXPECT_EQ(config.error().message(), "BRIVEL_HOME is set but does not point to an existing directory");
  EXPECT_FALSE(set_default_workspace(env, Environment::Prod, "x").ok());
}

}  // namespace
}  // namespace brv::config
