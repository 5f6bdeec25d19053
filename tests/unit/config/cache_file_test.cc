/*
 * Tests the cache-file helpers against a temporary state directory. A cache path resolves under
 * the cache directory, writes create the file as 0600 and its folder as 0700, and reads return
 * nullopt for oversized, missing or absent paths. A symlink at the cache path is replaced rather
 * than written through, and write failures raise nothing.
 */
#include "config/cache_file.h"

#include <sys/stat.h>

#include "config/dirs.h"
#include "config_test_util.h"

namespace brv::config {
namespace {
namespace fs = std::filesystem;

class CacheFileTest : public test::StateDirTest {
protected:
  // lstat reports on a link itself rather than its target, and the mask keeps only permission,
  // setuid, setgid and sticky bits.
  static mode_t mode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }
};

TEST_F(CacheFileTest, WritesPrivatelyUnderTheCacheDirectory) {
  const std::optional<fs::path> file = cache_file_path(env_, fs::path("workers") / "list.json");
  ASSERT_TRUE(file);
  ASSERT_TRUE(cache_dir(env_));
  EXPECT_EQ(*file, *cache_dir(env_) / "workers" / "list.json");

  write_cache_file(file, "[1]");
  EXPECT_EQ(brv::testing::read_file(*file), "[1]");
  EXPECT_EQ(mode_of(*file), 0600u);
  EXPECT_EQ(mode_of(file->parent_path()), 0700u);
  // "[1]" is three bytes, so a cap of 3 reads it and a cap of 2 misses: a file exactly at the cap
  // is still read.
  EXPECT_EQ(read_cache_file(file, 3), "[1]");
  // Larger than the cap, missing, or no path at all: a miss.
  EXPECT_EQ(read_cache_file(file, 2), std::nullopt);
  EXPECT_EQ(read_cache_file(file->parent_path() / "other.json", 100), std::nullopt);
  EXPECT_EQ(read_cache_file(std::nullopt, 100), std::nullopt);
}

TEST_F(CacheFileTest, ALinkIsReplacedAndFailuresAreSilent) {
  const std::optional<fs::path> file = cache_file_path(env_, "list.json");
  ASSERT_TRUE(file);
  fs::create_directories(file->parent_path());
  put("victim.json", "keep");
  // The cache file is a link to another file; the write must leave that file's contents alone.
  fs::create_symlink(path("victim.json"), *file);
  write_cache_file(file, "[2]");
  EXPECT_EQ(get("victim.json"), "keep");
  EXPECT_FALSE(fs::is_symlink(*file));
  EXPECT_EQ(brv::testing::read_file(*file), "[2]");

  // A folder where the file's folder should be: nothing written, no error.
  put("blocked", "a file");
  // The parent of the target is an ordinary file, so the write cannot create its folder.
  write_cache_file(path("blocked") / "x.json", "[3]");
  EXPECT_EQ(get("blocked"), "a file");
  write_cache_file(std::nullopt, "[4]");
}

}  // namespace
}  // namespace brv::config
