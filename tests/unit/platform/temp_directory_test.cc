#include "platform/temp_directory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace brv::platform {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Fills `dir` with what makes a removal hard: nested directories, one its
// owner may not write or search, and links to files and a directory outside.
void fill_awkwardly(const fs::path& dir, const fs::path& outside) {
  fs::create_directories(dir / "a" / "b" / "c");
  testing::write_file(dir / "a" / "b" / "c" / "deep.txt", "x");
  testing::write_file(dir / "a" / "locked" / "inside.txt", "x");
  ::chmod((dir / "a" / "locked").c_str(), 0500);
  fs::create_symlink(outside / "kept.txt", dir / "file-link");
  fs::create_directory_symlink(outside, dir / "a" / "dir-link");
}

TEST(TempDirectoryTest, IsPrivateNamedByThePatternAndGoesWithEverythingInIt) {
  testing::TempDir dir;
  const fs::path outside = dir.path() / "outside";
  testing::write_file(outside / "kept.txt", "kept");
  {
    auto made = TempDirectory::create(dir.path(), ".stage-");
    ASSERT_TRUE(made) << made.error().text;
    const std::string name = made->path().filename().string();
    EXPECT_EQ(name.size(), 13u) << name;
    EXPECT_EQ(name.rfind(".stage-", 0), 0u) << name;
    struct stat st {};
    ASSERT_EQ(::stat(made->path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    fill_awkwardly(made->path(), outside);
    TempDirectory moved(std::move(*made));
    EXPECT_TRUE(fs::exists(moved.path()));
  }
  // The links went, never what they led to.
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"outside"});
  EXPECT_EQ(testing::read_file(outside / "kept.txt"), "kept");

  auto kept = TempDirectory::create(dir.path(), ".stage-");
  ASSERT_TRUE(kept);
  const fs::path released = kept->release();
  kept = TempDirectory::create(dir.path() / "missing", ".stage-");
  EXPECT_FALSE(kept);
  EXPECT_EQ(kept.error().code, ENOENT);
  EXPECT_TRUE(fs::is_directory(released));
}

TEST(TempDirectoryTest, ASignalThatEndsTheProcessRemovesIt) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    testing::TempDir dir;
    const int status = testing::run_in_child([&] {
      auto made = TempDirectory::create(dir.path(), ".stage-");
      if (!made) return 10;
      fill_awkwardly(made->path(), dir.path());
      ::raise(sig);
      return 11;  // not reached: the signal ends the process
    });
    EXPECT_EQ(status, 128 + sig) << sig;
    EXPECT_TRUE(fs::is_empty(dir.path())) << sig << ": " << names_in(dir.path()).front();
  }
}

TEST(TempDirectoryTest, AStaleSweepTakesOnlyWhatNoLiveOwnerHolds) {
  testing::TempDir dir;
  // Left by a process killed outright, which could not clean up.
  const int status = testing::run_in_child([&] {
    auto made = TempDirectory::create(dir.path(), ".stage-");
    if (!made) return 10;
    fill_awkwardly(made->path(), dir.path());
    ::raise(SIGKILL);
    return 11;
  });
  ASSERT_EQ(status, 128 + SIGKILL);
  ASSERT_EQ(names_in(dir.path()).size(), 1u);
  auto live = TempDirectory::create(dir.path(), ".stage-");
  ASSERT_TRUE(live);
  // Names of other kinds stay whatever they hold.
  fs::create_directories(dir.path() / ".stage-backup-AbC123");
  fs::create_directories(dir.path() / ".other-AbC123");
  fs::create_directories(dir.path() / ".stage-AbC12");
  testing::write_file(dir.path() / ".stage-Xyz789", "a file");

  remove_stale_temp_directories(dir.path(), ".stage-");
  const std::vector<std::string> expected = {".other-AbC123", ".stage-AbC12", ".stage-Xyz789",
                                             ".stage-backup-AbC123", live->path().filename().string()};
  std::vector<std::string> sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(names_in(dir.path()), sorted);
}

}  // namespace
}  // namespace brv::platform
