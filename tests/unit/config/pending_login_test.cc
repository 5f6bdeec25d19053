/*
 * Tests the pending-login record, stored as pending-login.json in the cache directory: a session
 * id plus an issuedAt time in whole seconds, held as an unsigned 64-bit value. Writing creates the
 * cache directory with 0700 and the file with 0600. Reading a missing file gives an empty
 * optional, and deleting can be repeated. pending_login_expired compares issuedAt with the current
 * time or with a time it is given.
 */
#include "config/pending_login.h"

#include "config_test_util.h"

namespace brv::config {
namespace {
namespace fs = std::filesystem;
using Kind = CliError::Kind;

class PendingLoginTest : public test::StateDirTest {};

TEST_F(PendingLoginTest, WriteCreatesPrivateCacheDirAndGoldenFile) {
  ASSERT_TRUE(write_pending_login(env_, "sess-1", 1700000000).ok());
  EXPECT_EQ(get("cache/pending-login.json"), "{\n  \"sessionId\": \"sess-1\",\n  \"issuedAt\": 1700000000\n}");
  EXPECT_EQ(test::file_mode(path("cache")), 0700u);
  EXPECT_EQ(test::file_mode(path("cache/pending-login.json")), 0600u);

  // The largest uint64 value is written and read back exactly, so issuedAt keeps the full unsigned
  // range.
  ASSERT_TRUE(write_pending_login(env_, "sess-2", 18446744073709551615ull).ok());
  auto login = read_pending_login(env_);
  ASSERT_TRUE(login.ok());
  ASSERT_TRUE(login->has_value());
  EXPECT_EQ(**login, (PendingLogin{"sess-2", 18446744073709551615ull}));
}

// Without a time argument, the write stamps unix_now_seconds, and the stored value must fall
// between two reads of the clock. A fresh record is not expired.
TEST_F(PendingLoginTest, DefaultTimeIsNow) {
  std::uint64_t before = unix_now_seconds();
  ASSERT_TRUE(write_pending_login(env_, "s").ok());
  auto login = read_pending_login(env_);
  ASSERT_TRUE(login.ok() && login->has_value());
  EXPECT_GE((*login)->issued_at, before);
  EXPECT_LE((*login)->issued_at, unix_now_seconds());
  EXPECT_FALSE(pending_login_expired(**login));
}

TEST_F(PendingLoginTest, MissingFileIsNoneAndDeleteIsIdempotent) {
  auto login = read_pending_login(env_);
  ASSERT_TRUE(login.ok());
  EXPECT_FALSE(login->has_value());
  EXPECT_TRUE(delete_pending_login(env_).ok());
  ASSERT_TRUE(write_pending_login(env_, "s", 5).ok());
  EXPECT_TRUE(delete_pending_login(env_).ok());
  EXPECT_FALSE(fs::exists(path("cache/pending-login.json")));
  EXPECT_TRUE(delete_pending_login(env_).ok());
}

// A non-empty directory where the file should be makes the delete fail with an Io error whose
// cause carries the OS error text.
TEST_F(PendingLoginTest, DeleteFailureIsAnIoError) {
  fs::create_directories(path("cache/pending-login.json/x"));
  auto status = delete_pending_login(env_);
  ASSERT_FALSE(status.ok());
  test::expect_error(status.error(), Kind::Io, "Failed to delete pending-login.json", "os error");
}

TEST_F(PendingLoginTest, Expiry) {
  struct Case {
    std::uint64_t issued;
    std::uint64_t now;
    bool expired;
  };
  // The cases imply a lifetime of 600 seconds: a record issued at 1000 is still valid at 1600 and
  // expired at 1601, so expiry means now - issued > 600. An issuedAt later than now (5000 against
  // 1000) is not expired, and 0 against the uint64 maximum is expired.
  const Case cases[] = {
      {1000, 1600, false}, {1000, 1601, true}, {1000, 1000, false},
      {5000, 1000, false}, {0, 601, true},     {0, 18446744073709551615ull, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pending_login_expired(PendingLogin{"s", c.issued}, c.now), c.expired) << c.issued << " " << c.now;
  }
}

TEST_F(PendingLoginTest, ParseFailures) {
  struct Case {
    const char* text;
    const char* cause;
  };
  // issuedAt must be a non-negative JSON integer; a string, a negative number and a fraction each
  // fail with a different cause. Both fields are required. The check after the loop shows that key
  // order does not matter and unknown fields are ignored.
  const Case cases[] = {
      {R"({"sessionId": "s", "issuedAt": "1700000000"})", "expected u64"},
      {R"({"sessionId": "s", "issuedAt": -1})", "invalid value"},
      {R"({"sessionId": "s", "issuedAt": 1.5})", "invalid type"},
      {R"({"sessionId": "s"})", "missing field `issuedAt`"},
      {R"({"issuedAt": 1})", "missing field `sessionId`"},
      {"", "EOF while parsing a value"},
  };
  for (const auto& c : cases) {
    put("cache/pending-login.json", c.text);
    auto login = read_pending_login(env_);
    ASSERT_FALSE(login.ok()) << c.text;
    test::expect_error(login.error(), Kind::Json, "Failed to parse pending-login.json", c.cause);
  }
  put("cache/pending-login.json", R"({"issuedAt": 7, "other": null, "sessionId": "s"})");
  auto login = read_pending_login(env_);
  ASSERT_TRUE(login.ok());
  EXPECT_EQ(**login, (PendingLogin{"s", 7}));
}

// APPDATA alone is not a cache source, so the read fails at the lookup. An XDG_CACHE_HOME that is
// a regular file makes the write fail while creating the directory.
TEST_F(PendingLoginTest, CacheDirErrors) {
  MapEnv only_appdata{{"APPDATA", tmp_.path().string()}};
  auto login = read_pending_login(only_appdata);
  ASSERT_FALSE(login.ok());
  EXPECT_EQ(login.error().message(), "Could not determine cache directory");

  put("blocker", "file");
  MapEnv blocked{{"XDG_CACHE_HOME", path("blocker").string()}};
  auto status = write_pending_login(blocked, "s", 1);
  ASSERT_FALSE(status.ok());
  test::expect_error(status.error(), Kind::Io, "Failed to create cache directory", "os error");
}

}  // namespace
}  // namespace brv::config
