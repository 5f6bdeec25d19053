// The webhook key cache: rewritten from a capability list, extended by one
// key, sorted and unique, and silent about every failure.
#include "completions/webhook_key_cache.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "records/capabilities/capability.h"
#include "support/temp_dir.h"

namespace brv::completions {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

// The worker ID becomes part of the cache file name.
constexpr const char* kWorker = "0f8fad5b-d9cb-469f-a165-70867728950e";

class WebhookKeyCacheTest : public ::testing::Test {
protected:
  // BRIVEL_HOME points at the temp directory, so every cache path lands inside it.
  WebhookKeyCacheTest() { env_.set("BRIVEL_HOME", dir_.path().string()); }

  std::filesystem::path file() const {
    return dir_.path() / "cache" / "workers" / fmt::format("webhook-keys-dev-{}.json", kWorker);
  }

  TempDir dir_;
  config::MapEnv env_;
};

records::Capability capability(std::string tag, std::string key) {
  records::Capability c;
  c.tag = std::move(tag);
  c.key = std::move(key);
  return c;
}

// The list replaces the old contents entirely. Only the tag spelled exactly "webhook" counts, so
// "Webhook" is dropped. Keys are sorted and deduplicated, so b, a, b becomes ["a","b"], written as
// compact JSON.
TEST_F(WebhookKeyCacheTest, ListRewritesWithWebhookKeysOnly) {
  write_file(file(), R"(["old"])");
  cache_webhook_keys_from_capabilities(env_, config::Environment::Dev, kWorker,
                                       {capability("webhook", "b"), capability("sync", "s"),
                                        capability("Webhook", "W"), capability("webhook", "a"),
                                        capability("webhook", "b")});
  EXPECT_EQ(read_file(file()), R"(["a","b"])");
  EXPECT_EQ(read_webhook_keys(env_, config::Environment::Dev, kWorker), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(read_webhook_keys(env_, config::Environment::Prod, kWorker).empty());
}

// A single key is merged into what is already cached. Adding "m" a second time leaves the sorted
// set ["a","m"] unchanged.
TEST_F(WebhookKeyCacheTest, OneKeyJoinsTheCache) {
  cache_webhook_keys(env_, config::Environment::Dev, kWorker, "m");
  EXPECT_EQ(read_file(file()), R"(["m"])");
  cache_webhook_keys(env_, config::Environment::Dev, kWorker, "a");
  cache_webhook_keys(env_, config::Environment::Dev, kWorker, "m");
  EXPECT_EQ(read_file(file()), R"(["a","m"])");
}

TEST_F(WebhookKeyCacheTest, AnUnreadableCacheCountsAsEmpty) {
  // Text that is not JSON, a JSON object, and an array holding a non-string each read as empty,
  // and the next write replaces them with just the new key.
  for (const std::string& content : {std::string("not json"), std::string(R"({"a":1})"), std::string(R"(["a",1])")}) {
    write_file(file(), content);
    EXPECT_TRUE(read_webhook_keys(env_, config::Environment::Dev, kWorker).empty()) << content;
    cache_webhook_keys(env_, config::Environment::Dev, kWorker, "k");
    EXPECT_EQ(read_file(file()), R"(["k"])") << content;
  }
}

TEST_F(WebhookKeyCacheTest, FailuresAreSilent) {
  config::MapEnv missing;
  missing.set("BRIVEL_HOME", (dir_.path() / "absent").string());
  // The home directory does not exist, and the write must not create it.
  cache_webhook_keys(missing, config::Environment::Dev, kWorker, "k");
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "absent"));
  // A directory where the file should be: nothing thrown, nothing written.
  std::filesystem::create_directories(file());
  cache_webhook_keys(env_, config::Environment::Dev, kWorker, "k");
  EXPECT_TRUE(std::filesystem::is_directory(file()));
}

}  // namespace
}  // namespace brv::completions
