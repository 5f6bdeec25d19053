/*
 * Tests how config_dir and cache_dir choose a directory from environment variables, that these
 * lookups only compute paths while ensure_config_dir and ensure_cache_dir create them with mode
 * 0700, and the helpers beneath them: is_existing_dir, the two environment-variable readers and
 * UTF-8 validation. The fixture builds a temporary tree with a home that holds .config, a bare
 * home, xdg, appdata and state directories, and one regular file. Each test points a MapEnv at
 * parts of that tree. Errors are checked by kind, message, hint and exit code.
 */
#include "config/dirs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/temp_dir.h"
#include "text/utf8.h"

namespace brv::config {
namespace {
namespace fs = std::filesystem;
using brv::testing::TempDir;

// One message and hint cover every way BRIVEL_HOME can be wrong; the config lookup, the cache
// lookup and ensure_config_dir all share them.
constexpr const char* kHomeMessage = "BRIVEL_HOME is set but does not point to an existing directory";
constexpr const char* kHomeHint =
    "Create the directory first, or unset BRIVEL_HOME to use the default config/cache locations.";

class DirsTest : public ::testing::Test {
protected:
  DirsTest() {
    fs::create_directories(tmp_ / "home" / ".config");
    fs::create_directories(tmp_ / "bare-home");
    fs::create_directories(tmp_ / "xdg");
    fs::create_directories(tmp_ / "appdata");
    fs::create_directories(tmp_ / "state");
    brv::testing::write_file(tmp_ / "a-file", "x");
  }
  // Returns the absolute path string of a child of the temporary directory, in the form that
  // environment values take.
  std::string p(const char* name) const { return (tmp_ / name).string(); }

  TempDir tmp_;
};

// A user error carries a hint and maps to exit code 1; this helper checks kind, message, hint and
// exit code together.
void expect_user_error(const CliError& e, const std::string& message, const std::string& hint) {
  EXPECT_EQ(e.kind(), CliError::Kind::User);
  EXPECT_EQ(e.message(), message);
  EXPECT_EQ(e.hint(), hint);
  EXPECT_EQ(error::exit_code(e), 1);
}

// A BRIVEL_HOME that names an existing directory overrides every other variable. Config uses that
// directory itself, and cache uses its cache subdirectory.
TEST_F(DirsTest, BrivelHomeWinsOverEverything) {
  MapEnv env{{"BRIVEL_HOME", p("state")},
             {"XDG_CONFIG_HOME", p("xdg")},
             {"XDG_CACHE_HOME", p("xdg")},
             {"APPDATA", p("appdata")},
             {"HOME", p("home")}};
  EXPECT_EQ(*config_dir(env), tmp_ / "state");
  EXPECT_EQ(*cache_dir(env), tmp_ / "state" / "cache");
}

// A BRIVEL_HOME that is a regular file or is missing is an error, not a fall-through to APPDATA or
// HOME. The last check shows that ensure_config_dir does not create the missing path.
TEST_F(DirsTest, BrivelHomeNotADirectoryFailsBothLookups) {
  for (const char* bad : {"a-file", "missing"}) {
    MapEnv env{{"BRIVEL_HOME", p(bad)}, {"APPDATA", p("appdata")}, {"HOME", p("home")}};
    auto config = config_dir(env);
    ASSERT_FALSE(config.ok()) << bad;
    expect_user_error(config.error(), kHomeMessage, kHomeHint);
    auto cache = cache_dir(env);
    ASSERT_FALSE(cache.ok()) << bad;
    expect_user_error(cache.error(), kHomeMessage, kHomeHint);
    auto ensured = ensure_config_dir(env);
    ASSERT_FALSE(ensured.ok());
    expect_user_error(ensured.error(), kHomeMessage, kHomeHint);
    EXPECT_FALSE(fs::exists(tmp_ / "missing"));
  }
}

TEST_F(DirsTest, ConfigDirSources) {
  struct Case {
    const char* what;
    MapEnv env;
    std::optional<fs::path> expected;
  };
  // The cases show the order: a non-empty UTF-8 BRIVEL_HOME, then XDG_CONFIG_HOME/brivel if that
  // directory exists, then APPDATA/brivel, then HOME/.config/brivel if HOME/.config exists,
  // otherwise HOME/.brivel. A HOME that is missing or is a file leaves no choice and gives the
  // "Could not determine" error. Empty or non-UTF-8 values count as unset.
  const Case cases[] = {
      {"empty BRIVEL_HOME is unset", {{"BRIVEL_HOME", ""}, {"XDG_CONFIG_HOME", p("xdg")}}, tmp_ / "xdg" / "brivel"},
      {"missing XDG falls to APPDATA",
       {{"XDG_CONFIG_HOME", p("nope")}, {"APPDATA", p("appdata")}, {"HOME", p("home")}},
       tmp_ / "appdata" / "brivel"},
      {"empty XDG falls to APPDATA", {{"XDG_CONFIG_HOME", ""}, {"APPDATA", p("appdata")}}, tmp_ / "appdata" / "brivel"},
      {"non-UTF-8 XDG is unset", {{"XDG_CONFIG_HOME", p("xdg") + "\xff"}, {"HOME", p("home")}},
       tmp_ / "home" / ".config" / "brivel"},
      {"only APPDATA", {{"APPDATA", p("appdata")}}, tmp_ / "appdata" / "brivel"},
      {"HOME with .config", {{"HOME", p("home")}}, fs::path(p("home") + "/.config") / "brivel"},
      {"HOME without .config", {{"HOME", p("bare-home")}}, tmp_ / "bare-home" / ".brivel"},
      {"HOME missing", {{"HOME", p("nope")}}, std::nullopt},
      {"HOME a file", {{"HOME", p("a-file")}}, std::nullopt},
      {"nothing set", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto dir = config_dir(c.env);
    if (c.expected) {
      ASSERT_TRUE(dir.ok()) << c.what << ": " << dir.error().message();
      EXPECT_EQ(*dir, *c.expected) << c.what;
    } else {
      ASSERT_FALSE(dir.ok()) << c.what;
      expect_user_error(dir.error(), "Could not determine config directory",
                        "Set BRIVEL_HOME, XDG_CONFIG_HOME, or APPDATA to a valid directory.");
    }
  }
}

TEST_F(DirsTest, CacheDirSources) {
  struct Case {
    const char* what;
    MapEnv env;
    std::optional<fs::path> expected;
  };
  // Unlike the config lookup, the cache lookup uses XDG_CACHE_HOME without checking that it
  // exists. Neither APPDATA nor XDG_CONFIG_HOME is a cache source. Without BRIVEL_HOME or
  // XDG_CACHE_HOME the cache is HOME/.cache/brivel, and HOME must exist.
  const Case cases[] = {
      {"XDG_CACHE_HOME not tested for existence", {{"XDG_CACHE_HOME", p("nope")}, {"HOME", p("home")}},
       tmp_ / "nope" / "brivel"},
      {"empty XDG_CACHE_HOME is unset", {{"XDG_CACHE_HOME", ""}, {"HOME", p("home")}},
       tmp_ / "home" / ".cache" / "brivel"},
      {"HOME", {{"HOME", p("bare-home")}}, tmp_ / "bare-home" / ".cache" / "brivel"},
      {"only APPDATA", {{"APPDATA", p("appdata")}, {"XDG_CONFIG_HOME", p("xdg")}}, std::nullopt},
      {"HOME missing", {{"HOME", p("nope")}}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto dir = cache_dir(c.env);
    if (c.expected) {
      ASSERT_TRUE(dir.ok()) << c.what << ": " << dir.error().message();
      EXPECT_EQ(*dir, *c.expected) << c.what;
    } else {
      ASSERT_FALSE(dir.ok()) << c.what;
      expect_user_error(dir.error(), "Could not determine cache directory",
                        "Set BRIVEL_HOME or XDG_CACHE_HOME to a valid directory.");
    }
  }
}

// Resolving paths must not touch the disk: after both lookups under HOME, neither .config/brivel
// nor .cache exists.
TEST_F(DirsTest, LookupsDoNotCreateDirectories) {
  MapEnv env{{"HOME", p("home")}};
  ASSERT_TRUE(config_dir(env).ok());
  ASSERT_TRUE(cache_dir(env).ok());
  EXPECT_FALSE(fs::exists(tmp_ / "home" / ".config" / "brivel"));
  EXPECT_FALSE(fs::exists(tmp_ / "home" / ".cache"));
}

// The bare home has no .config, so the config directory falls to HOME/.brivel. The stat checks
// that it was made a directory with exactly 0700 permission bits, and the second call shows that
// an existing directory is accepted.
TEST_F(DirsTest, EnsureConfigDirCreatesPrivateDirectory) {
  MapEnv env{{"HOME", p("bare-home")}};
  auto dir = ensure_config_dir(env);
  ASSERT_TRUE(dir.ok());
  EXPECT_EQ(*dir, tmp_ / "bare-home" / ".brivel");
  struct stat st {};
  ASSERT_EQ(::stat(dir->c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A second call finds it in place.
  EXPECT_TRUE(ensure_config_dir(env).ok());
}

// p("deep/er") names two levels that do not exist yet; ensure_cache_dir creates each missing
// parent and gives the final brivel directory 0700.
TEST_F(DirsTest, EnsureCacheDirCreatesMissingParents) {
  MapEnv env{{"XDG_CACHE_HOME", p("deep/er")}};
  auto dir = ensure_cache_dir(env);
  ASSERT_TRUE(dir.ok());
  EXPECT_TRUE(fs::is_directory(tmp_ / "deep" / "er" / "brivel"));
  struct stat st {};
  ASSERT_EQ(::stat(dir->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Creating a directory below a regular file fails in the OS. The result is an Io error with a
// fixed message, and the OS error is kept as its source. The second half puts a file where
// HOME/.brivel belongs, so ensure_config_dir fails the same way with its own message.
TEST_F(DirsTest, EnsureFailsWithIoError) {
  // The directory to create sits below a regular file.
  MapEnv env{{"XDG_CACHE_HOME", p("a-file")}};
  auto cache = ensure_cache_dir(env);
  ASSERT_FALSE(cache.ok());
  EXPECT_EQ(cache.error().kind(), CliError::Kind::Io);
  EXPECT_EQ(cache.error().message(), "Failed to create cache directory");
  ASSERT_NE(cache.error().source(), nullptr);
  EXPECT_NE(cache.error().source()->text().find("os error"), std::string::npos);

  brv::testing::write_file(tmp_ / "bare-home" / ".brivel", "not a directory");
  MapEnv config_env{{"HOME", p("bare-home")}};
  auto config = ensure_config_dir(config_env);
  ASSERT_FALSE(config.ok());
  EXPECT_EQ(config.error().kind(), CliError::Kind::Io);
  EXPECT_EQ(config.error().message(), "Failed to create config directory");
}

// is_existing_dir follows symlinks: a link to a directory counts, while a dangling link, a regular
// file and an empty path do not.
TEST(IsExistingDirTest, Cases) {
  TempDir tmp;
  brv::testing::write_file(tmp / "f", "");
  fs::create_symlink(tmp.path(), tmp / "dir-link");
  fs::create_symlink(tmp / "gone", tmp / "dangling");
  EXPECT_TRUE(is_existing_dir(tmp.path()));
  EXPECT_TRUE(is_existing_dir(tmp / "dir-link"));
  EXPECT_FALSE(is_existing_dir(tmp / "f"));
  EXPECT_FALSE(is_existing_dir(tmp / "dangling"));
  EXPECT_FALSE(is_existing_dir(""));
}

// env_var_non_empty returns the raw value, surrounding spaces kept, only when the variable is set,
// non-empty and valid UTF-8. env_var_unicode returns an empty value as present but still rejects
// invalid UTF-8.
TEST(EnvVarTest, SetRules) {
  MapEnv env{{"EMPTY", ""}, {"BAD", "a\xc3"}, {"OK", " v "}, {"UTF", "h\xc3\xa9"}};
  EXPECT_EQ(env_var_non_empty(env, "OK"), " v ");
  EXPECT_EQ(env_var_non_empty(env, "UTF"), "h\xc3\xa9");
  EXPECT_FALSE(env_var_non_empty(env, "EMPTY"));
  EXPECT_FALSE(env_var_non_empty(env, "BAD"));
  EXPECT_FALSE(env_var_non_empty(env, "MISSING"));
  EXPECT_EQ(env_var_unicode(env, "EMPTY"), "");
  EXPECT_FALSE(env_var_unicode(env, "BAD"));
}

// Empty text is valid. Each byte string in the loop must be rejected, and PrintToString shows the
// failing bytes escaped in the message.
TEST(EnvVarTest, Utf8Validation) {
  EXPECT_TRUE(text::is_valid_utf8(""));
  EXPECT_TRUE(text::is_valid_utf8("\xe2\x82\xac\xf0\x9f\x98\x80"));
  for (const char* bad : {"\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xf8", "\x80",
                          "\xe2\x82"}) {
    EXPECT_FALSE(text::is_valid_utf8(bad)) << ::testing::PrintToString(std::string(bad));
  }
}

}  // namespace
}  // namespace brv::config
