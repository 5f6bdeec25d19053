/*
 * Tests the token file store, which keeps names mapped to tokens in one JSON file, and its
 * serialize_auth_map and read_auth_file helpers. Each test uses a fresh folder. Output is a
 * two-space-indented object sorted by key, or "{}" when empty. A file that fails to parse makes
 * every operation fail with a Json error and stays byte for byte as it was, and the cause gives a
 * position but no file text. Tests with parallel writers switch the lock rules to Local so file
 * locks work.
 */
#include "platform/auth_file_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "support/lock_rules.h"

namespace brv::platform::auth_file_store_test {
namespace {

using brv::testing::read_file;
using brv::testing::TempDir;
using brv::testing::write_file;
namespace fs = std::filesystem;

// Each test gets its own TempDir, and path() is the auth.json inside it.
class AuthFileStoreTest : public ::testing::Test {
protected:
  fs::path path() const { return dir_ / "auth.json"; }
  TempDir dir_;
};

TEST_F(AuthFileStoreTest, SerializesTwoSpaceObjectAndEmptyBraces) {
  EXPECT_EQ(serialize_auth_map({}), "{}");
  // Keys come out sorted ("ws-a" before "ws-b") whatever order the map was built in.
  EXPECT_EQ(serialize_auth_map({{"ws-b", "t2"}, {"ws-a", "t1"}}), "{\n  \"ws-a\": \"t1\",\n  \"ws-b\": \"t2\"\n}");
  EXPECT_EQ(serialize_auth_map({{"q\"\\", "line\nfeed\t\x01/é"}}),
            "{\n  \"q\\\"\\\\\": \"line\\nfeed\\t\\u0001/é\"\n}");
}

TEST_F(AuthFileStoreTest, StoreLoadReplaceAndDelete) {
  AuthFileStore store(path());
  ASSERT_TRUE(store.store_token("ws-1", "tok-1"));
  ASSERT_TRUE(store.store_token("ws-2", "tok-2"));
  // Storing under a name that already exists replaces its token and adds no second member.
  ASSERT_TRUE(store.store_token("ws-1", "tok-1b"));
  EXPECT_EQ(read_file(path()), "{\n  \"ws-1\": \"tok-1b\",\n  \"ws-2\": \"tok-2\"\n}");

  // The result can fail as a whole, and when it succeeds it holds an optional token: the outer
  // check is for errors and the inner one is for an absent name.
  auto loaded = store.load_token("ws-1");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, std::optional<std::string>("tok-1b"));

  ASSERT_TRUE(store.delete_token("ws-1"));
  EXPECT_EQ(read_file(path()), "{\n  \"ws-2\": \"tok-2\"\n}");
  auto gone = store.load_token("ws-1");
  ASSERT_TRUE(gone);
  EXPECT_FALSE(gone->has_value());
}

TEST_F(AuthFileStoreTest, EscapedTextRoundTrips) {
  AuthFileStore store(path());
  // Quote, backslash, newline, 0x1f, 0x7f and a multi-byte character must all come back unchanged
  // after a write and a read.
  const std::string token = "a\"b\\c\nd\x1f\x7f€";
  ASSERT_TRUE(store.store_token("ws", token));
  auto loaded = store.load_token("ws");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(**loaded, token);
}

TEST_F(AuthFileStoreTest, FileIsPrivateAndNoTemporaryFileRemains) {
  const brv::testing::ScopedLockRules system_locks(brv::testing::LockRules::Local);  // it needs working locks
  AuthFileStore store(path());
  ASSERT_TRUE(store.store_token("ws", "tok"));
  struct stat st {};
  ASSERT_EQ(::stat(path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::vector<std::string> names;
  // After a store the folder holds only auth.json, with no leftover temporary file.
  for (const auto& entry : fs::directory_iterator(dir_.path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"auth.json"});
}

TEST_F(AuthFileStoreTest, LoadingFromMissingFileGivesNoneAndCreatesNothing) {
  AuthFileStore store(path());
  // A missing file is an empty map, not an error, and reading it creates nothing.
  auto loaded = store.load_token("ws");
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->has_value());
  EXPECT_FALSE(fs::exists(path()));
}

TEST_F(AuthFileStoreTest, DeletingFromMissingFileWritesEmptyObject) {
  bool prepared = false;
  // The second constructor argument runs before a write and returns a Status. Deleting from a
  // missing file still runs it and then writes "{}".
  AuthFileStore store(path(), [&]() -> Status {
    prepared = true;
    return {};
  });
  ASSERT_TRUE(store.delete_token("ws"));
  EXPECT_TRUE(prepared);
  EXPECT_EQ(read_file(path()), "{}");
}

TEST_F(AuthFileStoreTest, DirectoryPreparationErrorStopsTheWrite) {
  // An error from the preparation step is returned as it is, and no file is written.
  AuthFileStore store(path(), [] { return CliError::io("Failed to create config directory", nullptr); });
  auto status = store.store_token("ws", "tok");
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "Failed to create config directory");
  EXPECT_FALSE(fs::exists(path()));
}

TEST_F(AuthFileStoreTest, MalformedFilesFailEveryOperationAndStayUntouched) {
  // Covered are an array, a number value, null, non-JSON, an empty file and trailing text after a
  // valid object.
  const std::vector<std::string> bad = {"[]", "{\"ws\": 1}", "{\"ws\": null}", "not json", "", "{\"ws\": \"a\"} x"};
  for (const auto& text : bad) {
    write_file(path(), text);
    AuthFileStore store(path());
    auto load = store.load_token("ws");
    auto put = store.store_token("ws", "tok");
    auto del = store.delete_token("ws");
    // Load, store and delete all fail with the same Json error carrying a cause. Neither store nor
    // delete rewrites the file.
    for (const CliError* e : {&load.error(), &put.error(), &del.error()}) {
      EXPECT_TRUE(e->is(CliError::Kind::Json)) << text;
      EXPECT_EQ(e->message(), "Failed to parse auth.json") << text;
      EXPECT_NE(e->source(), nullptr);
    }
    EXPECT_EQ(read_file(path()), text);
  }
}

TEST_F(AuthFileStoreTest, ADamagedFileIsReportedByPositionWithoutItsText) {
  const std::vector<std::string> damaged = {
      "{\"ws\": \"secret-token\", \"x\": 5}", "{\"ws\": \"secret-token", "{\"ws\": \"secret\\q\"}",
      "{\"ws\": \"secret-token\" \"secret-2\": \"b\"}", "{\"ws\": [\"secret-token\"]}"};
  for (const auto& text : damaged) {
    write_file(path(), text);
    auto load = AuthFileStore(path()).load_token("ws");
    ASSERT_FALSE(load) << text;
    ASSERT_NE(load.error().source(), nullptr) << text;
    const std::string cause = load.error().source()->text();
    EXPECT_EQ(cause.find("secret"), std::string::npos) << cause;
    EXPECT_NE(cause.find(" at line 1 column "), std::string::npos) << cause;
  }
}

// Eight threads, each with its own store, write five rounds under distinct names. Each name must
// end at "tok-4", so no write overwrote another's name.
TEST_F(AuthFileStoreTest, ParallelStoresKeepEveryToken) {
  const brv::testing::ScopedLockRules system_locks(brv::testing::LockRules::Local);  // it needs working locks
  std::vector<std::thread> writers;
  for (int i = 0; i < 8; ++i) {
    writers.emplace_back([this, i] {
      AuthFileStore store(path());
      for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(store.store_token("ws-" + std::to_string(i), "tok-" + std::to_string(round)));
      }
    });
  }
  for (auto& writer : writers) writer.join();
  for (int i = 0; i < 8; ++i) {
    auto loaded = AuthFileStore(path()).load_token("ws-" + std::to_string(i));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, std::optional<std::string>("tok-4")) << i;
  }
}

TEST_F(AuthFileStoreTest, AFileThatIsNoRegularFileIsNotRead) {
  // A link to /dev/zero is refused as "not a regular file" before anything is read.
  fs::create_symlink("/dev/zero", path());
  auto loaded = AuthFileStore(path()).load_token("ws");
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().message(), "Failed to read auth.json");
  EXPECT_EQ(loaded.error().source()->text(), "not a regular file");
}

TEST_F(AuthFileStoreTest, DuplicateMemberTakesTheLaterValue) {
  // With a repeated member, the later value wins.
  write_file(path(), "{\"ws\": \"old\", \"ws\": \"new\"}");
  auto loaded = AuthFileStore(path()).load_token("ws");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(**loaded, "new");
}

TEST_F(AuthFileStoreTest, UnreadableFileIsAReadError) {
  // A folder at the file's path gives an Io error, not a Json one.
  fs::create_directories(path());  // a directory where the file should be
  auto loaded = AuthFileStore(path()).load_token("ws");
  ASSERT_FALSE(loaded);
  EXPECT_TRUE(loaded.error().is(CliError::Kind::Io));
  EXPECT_EQ(loaded.error().message(), "Failed to read auth.json");
}

// The first writers of a directory that does not exist yet take the same
// lock as later ones: the directory is made (private) before the lock.
TEST_F(AuthFileStoreTest, FirstEverParallelWritersOfAMissingDirectoryKeepEveryToken) {
  const brv::testing::ScopedLockRules system_locks(brv::testing::LockRules::Local);  // it needs working locks
  // Ten fresh paths whose folders do not exist, each written by six threads at once. All six names
  // must be present, and the new folder must have mode 0700.
  for (int round = 0; round < 10; ++round) {
    const fs::path file = dir_ / ("fresh-" + std::to_string(round)) / "config" / "auth.json";
    std::vector<std::thread> writers;
    for (int i = 0; i < 6; ++i) {
      writers.emplace_back([&file, i] {
        ASSERT_TRUE(AuthFileStore(file).store_token("ws-" + std::to_string(i), "tok"));
      });
    }
    for (auto& writer : writers) writer.join();
    auto map = read_auth_file(file);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->size(), 6u) << round;
    struct stat st {};
    ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
}

TEST_F(AuthFileStoreTest, ADirectoryThatCannotBeMadeIsAWriteError) {
  // A plain file where the folder must be makes the write fail with an Io error.
  write_file(dir_ / "plain", "a file where a directory should be");
  AuthFileStore store(dir_ / "plain" / "auth.json");
  auto status = store.store_token("ws", "tok");
  ASSERT_FALSE(status);
  EXPECT_TRUE(status.error().is(CliError::Kind::Io));
  EXPECT_EQ(status.error().message(), "Failed to write auth.json");
}

TEST_F(AuthFileStoreTest, TextThatIsNotUtf8CannotBeSerialized) {
  AuthFileStore store(path());
  ASSERT_TRUE(store.store_token("ws", "keep"));
  // A lone 0xff byte is not valid UTF-8, so serializing fails with a Json error and the previous
  // content stays.
  auto status = store.store_token("ws", std::string("bad\xff"));
  ASSERT_FALSE(status);
  EXPECT_TRUE(status.error().is(CliError::Kind::Json));
  EXPECT_EQ(status.error().message(), "Failed to serialize auth.json");
  EXPECT_EQ(read_file(path()), "{\n  \"ws\": \"keep\"\n}");
}

}  // namespace
}  // namespace brv::platform::auth_file_store_test
