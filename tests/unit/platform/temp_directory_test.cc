#include "platform/temp_directory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "support/child_wait.h"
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

// Fills `dir` with what makes a removal hard: directories nested 80 deep,
// one its owner may not write or search, and links to files and a directory
// outside.
void fill_awkwardly(const fs::path& dir, const fs::path& outside) {
  fs::path deep = dir / "a";
  for (int level = 0; level < 80; ++level) deep /= "d";
  fs::create_directories(deep);
  testing::write_file(deep / "deep.txt", "x");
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
  testing::keep_core_dumps_off();
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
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

// Makes a directory of `prefix` in `parent` the way a run killed outright
// leaves it, holding an awkward tree; its name.
std::string leave_stale_directory(const fs::path& parent, std::string_view prefix) {
  const fs::path name_file = parent / "stale-name";
  const int status = testing::run_in_child([&] {
    auto made = TempDirectory::create(parent, prefix);
    if (!made) return 10;
    fill_awkwardly(made->path(), parent);
    testing::write_file(name_file, made->path().filename().string());
    ::raise(SIGKILL);
    return 11;
  });
  EXPECT_EQ(status, 128 + SIGKILL);
  const std::string name = testing::read_file(name_file);
  fs::remove(name_file);
  return name;
}

TEST(TempDirectoryTest, AStaleSweepTakesOnlyWhatNoLiveOwnerHolds) {
  testing::TempDir dir;
  auto live = TempDirectory::create(dir.path(), ".stage-");
  ASSERT_TRUE(live);
  const std::string stale = leave_stale_directory(dir.path(), ".stage-");
  ASSERT_TRUE(fs::is_directory(dir.path() / stale)) << stale;
  // Names of other kinds stay whatever they hold.
  fs::create_directories(dir.path() / ".stage-backup-AbC123");
  fs::create_directories(dir.path() / ".other-AbC123");
  fs::create_directories(dir.path() / ".stage-AbC12");
  testing::write_file(dir.path() / ".stage-Xyz789", "a file");
  fs::create_directory_symlink(dir.path() / ".other-AbC123", dir.path() / ".stage-Lnk456");
  // A name of the pattern alone makes nothing brv's: a user's own directory
  // stays, also with a mark that is no file of brv's; only an empty one,
  // which a run killed before marking its directory leaves, goes.
  testing::write_file(dir.path() / ".stage-Ab12Cd" / "notes.txt", "mine");
  testing::write_file(dir.path() / ".stage-Mark01" / "notes.txt", "mine");
  fs::create_directory_symlink(dir.path() / ".other-AbC123", dir.path() / ".stage-Mark01" / kTempDirectoryMark);
  fs::create_directories(dir.path() / ".stage-Mark02" / kTempDirectoryMark);
  fs::create_directories(dir.path() / ".stage-Empty1");

  const struct {
    std::string name;
    bool stale;
  } cases[] = {{stale, true},
               {live->path().filename().string(), false},
               {".stage-backup-AbC123", false},
               {".stage-AbC12", false},
               {".stage-Xyz789", false},
               {".stage-Lnk456", false},
               {".other-AbC123", false},
               {".stage-Ab12Cd", false},
               {".stage-Mark01", false},
               {".stage-Mark02", false},
               {".stage-Empty1", true}};
  for (const auto& c : cases) EXPECT_EQ(is_stale_temp_directory(dir.path() / c.name, ".stage-"), c.stale) << c.name;

  remove_stale_temp_directories(dir.path(), ".stage-");
  const std::vector<std::string> expected = {".other-AbC123",        ".stage-AbC12",   ".stage-Ab12Cd",
                                             ".stage-Lnk456",        ".stage-Mark01",  ".stage-Mark02",
                                             ".stage-Xyz789",        ".stage-backup-AbC123",
                                             live->path().filename().string()};
  std::vector<std::string> sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(names_in(dir.path()), sorted);
  EXPECT_EQ(testing::read_file(dir.path() / ".stage-Ab12Cd" / "notes.txt"), "mine");
}

// What a live directory holds: brv's mark, from the moment it is made, and
// only until it is given up; a kept one carries none until it is removed.
TEST(TempDirectoryTest, ItIsMarkedWhileItIsBrvsAndTheMarkNeverTravels) {
  testing::TempDir dir;
  auto made = TempDirectory::create(dir.path(), ".stage-");
  ASSERT_TRUE(made);
  EXPECT_EQ(names_in(made->path()), std::vector<std::string>{kTempDirectoryMark});
  testing::write_file(made->path() / "SKILL.md", "x");

  // A failed move keeps it marked and this object's; a move that works
  // leaves the mark behind.
  const auto failing = [](const fs::path&, const fs::path&) { return std::make_error_code(std::errc::io_error); };
  EXPECT_TRUE(static_cast<bool>(made->move_to(dir.path() / "placed", failing)));
  EXPECT_TRUE(fs::exists(made->path() / kTempDirectoryMark));
  EXPECT_FALSE(static_cast<bool>(made->move_to(dir.path() / "placed", [](const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return ec;
  })));
  EXPECT_EQ(names_in(dir.path() / "placed"), std::vector<std::string>{"SKILL.md"});

  auto released = TempDirectory::create(dir.path(), ".stage-");
  ASSERT_TRUE(released);
  EXPECT_TRUE(fs::is_empty(released->release()));

  auto kept = TempDirectory::create_kept(dir.path(), ".stage-");
  ASSERT_TRUE(kept);
  EXPECT_TRUE(fs::is_empty(kept->path()));
  const fs::path kept_path = kept->path();
  testing::write_file(kept_path / "previous" / "SKILL.md", "old");
  { TempDirectory dropped(std::move(*kept)); }
  EXPECT_EQ(testing::read_file(kept_path / "previous" / "SKILL.md"), "old");
  remove_stale_temp_directories(dir.path(), ".stage-");
  EXPECT_TRUE(fs::exists(kept_path)) << "an unmarked kept one is never swept";
}

// Several processes making and dropping directories of one prefix in one
// folder, each sweeping the others' new ones it may take for leftovers
// before they are locked: every creation succeeds.
TEST(TempDirectoryTest, ConcurrentCreatorsInOneFolderNeverFail) {
  testing::TempDir dir;
  constexpr int kCreators = 6;
  constexpr int kRounds = 400;
  std::vector<pid_t> children;
  for (int i = 0; i < kCreators; ++i) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failures = 0;
      for (int round = 0; round < kRounds; ++round) {
        auto made = TempDirectory::create(dir.path(), ".stage-");
        if (!made) {
          ++failures;
          continue;
        }
        testing::write_file(made->path() / "f", "x");
      }
      ::_exit(std::min(failures, 100));
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(testing::exit_code_of(status), 0) << "failed creations in one process";
  }
  EXPECT_TRUE(fs::is_empty(dir.path())) << names_in(dir.path()).front();
}

TEST(TempDirectoryTest, MakingOneSweepsTheLeftoversOfItsPrefixFirst) {
  testing::TempDir dir;
  const std::string stale = leave_stale_directory(dir.path(), ".stage-");
  const std::string other = leave_stale_directory(dir.path(), ".other-");
  auto made = TempDirectory::create(dir.path(), ".stage-");
  ASSERT_TRUE(made);
  std::vector<std::string> expected = {other, made->path().filename().string()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(dir.path()), expected) << stale;
}

}  // namespace
}  // namespace brv::platform
