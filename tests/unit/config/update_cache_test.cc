/*
 * Tests cache.json, the update-check cache kept directly in the config directory that the
 * fixture's env_ points at. Reading a missing file gives a default Cache and creates nothing.
 * Writing gives fixed pretty-printed text with lastUpdateCheck as null when unset and
 * notifiedVersion left out when unset. Errors name the file only as "cache.json", not by full
 * path. Json errors cover parse failures; Io errors cover a path that is a directory.
 */
#include "config/update_cache.h"

#include "config_test_util.h"

namespace brv::config {
namespace {
namespace fs = std::filesystem;
using Kind = CliError::Kind;

class UpdateCacheTest : public test::StateDirTest {};

TEST_F(UpdateCacheTest, LivesInTheConfigDirectoryItself) {
  auto cache = read_cache_json(env_);
  ASSERT_TRUE(cache.ok());
  EXPECT_EQ(*cache, Cache{});
  // Reading did not create the file.
  EXPECT_FALSE(fs::exists(path("cache.json")));
  ASSERT_TRUE(write_cache_json(env_, Cache{}).ok());
  EXPECT_EQ(get("cache.json"), "{\n  \"version\": \"1\",\n  \"lastUpdateCheck\": null\n}");
  // The file sits in the config directory itself, with no "cache" subdirectory.
  EXPECT_FALSE(fs::exists(path("cache")));
}

TEST_F(UpdateCacheTest, GoldenBytesWithACheck) {
  // checkedAt is held as a string of digits, and is written quoted.
  Cache cache{"1", LastUpdateCheck{"1700000000", "0.24.0"}};
  ASSERT_TRUE(write_cache_json(env_, cache).ok());
  EXPECT_EQ(get("cache.json"),
            "{\n  \"version\": \"1\",\n  \"lastUpdateCheck\": {\n    \"checkedAt\": \"1700000000\",\n"
            "    \"notifiedVersion\": \"0.24.0\"\n  }\n}");
  auto back = read_cache_json(env_);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, cache);
}

TEST_F(UpdateCacheTest, AbsentNotifiedVersionIsLeftOut) {
  // Any version string is accepted and kept, and keys may come in any order.
  put("cache.json", R"({"lastUpdateCheck": {"checkedAt": "12", "notifiedVersion": null}, "version": "x"})");
  auto cache = read_cache_json(env_);
  ASSERT_TRUE(cache.ok());
  // A null notifiedVersion reads as nullopt and is then left out on write.
  EXPECT_EQ(*cache, (Cache{"x", LastUpdateCheck{"12", std::nullopt}}));
  ASSERT_TRUE(write_cache_json(env_, *cache).ok());
  EXPECT_EQ(get("cache.json"),
            "{\n  \"version\": \"x\",\n  \"lastUpdateCheck\": {\n    \"checkedAt\": \"12\"\n  }\n}");
}

TEST_F(UpdateCacheTest, NullOrMissingCheckReadsAsNone) {
  for (const char* text : {R"({"version": "1", "lastUpdateCheck": null})", R"({"version": "1"})"}) {
    put("cache.json", text);
    auto cache = read_cache_json(env_);
    ASSERT_TRUE(cache.ok()) << text;
    EXPECT_FALSE(cache->last_update_check.has_value());
  }
}

TEST_F(UpdateCacheTest, ParseFailures) {
  struct Case {
    const char* text;
    const char* cause;
  };
  // checkedAt must be a string, and lastUpdateCheck, when present as an object, needs checkedAt. A
  // duplicate version key is refused.
  const Case cases[] = {
      {"", "EOF while parsing a value"},
      {R"({"version": "1", "lastUpdateCheck": {"checkedAt": 1700000000}})", "invalid type"},
      {R"({"version": "1", "lastUpdateCheck": {}})", "missing field `checkedAt`"},
      {R"({"lastUpdateCheck": null})", "missing field `version`"},
      {R"({"version": "1", "version": "2"})", "duplicate field `version`"},
  };
  for (const auto& c : cases) {
    put("cache.json", c.text);
    auto cache = read_cache_json(env_);
    ASSERT_FALSE(cache.ok()) << c.text;
    test::expect_error(cache.error(), Kind::Json, "Failed to parse cache.json", c.cause);
  }
}

TEST_F(UpdateCacheTest, ReadAndWriteFailures) {
  // A directory with content at the file's path makes both the read and the write fail as Io.
  fs::create_directories(path("cache.json") / "x");
  auto cache = read_cache_json(env_);
  ASSERT_FALSE(cache.ok());
  test::expect_error(cache.error(), Kind::Io, "Failed to read cache.json", "not a regular file");
  auto status = write_cache_json(env_, Cache{});
  ASSERT_FALSE(status.ok());
  test::expect_error(status.error(), Kind::Io, "Failed to write cache.json", "os error");
}

}  // namespace
}  // namespace brv::config
