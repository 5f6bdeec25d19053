#include "platform/temp_directory.h"
#include "platform/staging_directory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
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

  auto missing = TempDirectory::create(dir.path() / "missing", ".stage-");
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.error().code, ENOENT);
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

// What the mark of the directory at `path` would say if brv had made it.
std::string mark_naming(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return "brv temp directory " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + "\n";
}

// Only what no live owner holds and what brv's own mark names is a
// leftover: one row per kind of directory of the pattern's name and per
// kind of mark. A mark that names another directory (copied with its
// directory, extracted from an archive, made by hand, linked) leaves the
// directory the user's. Only a directory holding nothing of anyone's may go
// without it.
TEST(TempDirectoryTest, AStaleSweepTakesOnlyWhatNoLiveOwnerHoldsAndItsOwnMarkNames) {
  testing::TempDir dir;
  auto live = TempDirectory::create(dir.path(), ".stage-");
  ASSERT_TRUE(live);
  const std::string stale = leave_stale_directory(dir.path(), ".stage-");
  const std::string copied_whole = leave_stale_directory(dir.path(), ".other-");
  ASSERT_TRUE(fs::is_directory(dir.path() / stale)) << stale;
  const fs::path real_mark = dir.path() / stale / kTempDirectoryMark;
  ASSERT_EQ(testing::read_file(real_mark), mark_naming(dir.path() / stale));

  // Names of other kinds stay whatever they hold.
  fs::create_directories(dir.path() / ".stage-backup-AbC123");
  fs::create_directories(dir.path() / ".stage-AbC12");
  testing::write_file(dir.path() / ".stage-Xyz789", "a file");
  fs::create_directory_symlink(dir.path() / ".stage-backup-AbC123", dir.path() / ".stage-Lnk456");
  // A name of the pattern alone makes nothing brv's.
  testing::write_file(dir.path() / ".stage-Ab12Cd" / "notes.txt", "mine");
  // cp -a of a real leftover, with the user's own files added.
  fs::copy(dir.path() / copied_whole, dir.path() / ".stage-Copy01",
           fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  testing::write_file(dir.path() / ".stage-Copy01" / "notes.txt", "mine");
  // A mark taken out of an archive: another directory's whole mark.
  testing::write_file(dir.path() / ".stage-Tar001" / kTempDirectoryMark, testing::read_file(real_mark));
  testing::write_file(dir.path() / ".stage-Tar001" / "keep.txt", "mine");
  testing::write_file(dir.path() / ".stage-Tar002" / kTempDirectoryMark, "brv temp directory 1 2\n");
  // Made by hand: empty, or any text.
  testing::write_file(dir.path() / ".stage-Hand01" / kTempDirectoryMark, "");
  testing::write_file(dir.path() / ".stage-Hand01" / "notes", "mine");
  testing::write_file(dir.path() / ".stage-Hand02" / kTempDirectoryMark, "mine");
  // A hard link to a real mark, a link to one, a directory of that name.
  fs::create_directories(dir.path() / ".stage-Hard01");
  fs::create_hard_link(real_mark, dir.path() / ".stage-Hard01" / kTempDirectoryMark);
  fs::create_directories(dir.path() / ".stage-Link01");
  fs::create_symlink(real_mark, dir.path() / ".stage-Link01" / kTempDirectoryMark);
  fs::create_directories(dir.path() / ".stage-Dir001" / kTempDirectoryMark);
  // What a run killed between making its directory and finishing its mark
  // leaves: nothing, an empty mark, or the start of its own mark.
  fs::create_directories(dir.path() / ".stage-Empty1");
  testing::write_file(dir.path() / ".stage-Empty2" / kTempDirectoryMark, "");
  fs::create_directories(dir.path() / ".stage-Half01");
  testing::write_file(dir.path() / ".stage-Half01" / kTempDirectoryMark,
                      mark_naming(dir.path() / ".stage-Half01").substr(0, 10));

  const struct {
    std::string name;
    bool stale;
  } cases[] = {{stale, true},
               {live->path().filename().string(), false},
               {".stage-backup-AbC123", false},
               {".stage-AbC12", false},
               {".stage-Xyz789", false},
               {".stage-Lnk456", false},
               {".stage-Ab12Cd", false},
               {".stage-Copy01", false},
               {".stage-Tar001", false},
               {".stage-Tar002", false},
               {".stage-Hand01", false},
               {".stage-Hand02", false},
               {".stage-Hard01", false},
               {".stage-Link01", false},
               {".stage-Dir001", false},
               {".stage-Empty1", true},
               {".stage-Empty2", true},
               {".stage-Half01", true}};
  std::vector<std::string> kept = {copied_whole};
  for (const auto& c : cases) {
    EXPECT_EQ(is_stale_temp_directory(dir.path() / c.name, ".stage-"), c.stale) << c.name;
    if (!c.stale) kept.push_back(c.name);
  }
  std::sort(kept.begin(), kept.end());

  remove_stale_temp_directories(dir.path(), ".stage-");
  EXPECT_EQ(names_in(dir.path()), kept);
  EXPECT_EQ(testing::read_file(dir.path() / ".stage-Ab12Cd" / "notes.txt"), "mine");
  EXPECT_EQ(testing::read_file(dir.path() / ".stage-Copy01" / "notes.txt"), "mine");
  EXPECT_EQ(testing::read_file(dir.path() / ".stage-Tar001" / "keep.txt"), "mine");
  EXPECT_EQ(testing::read_file(dir.path() / ".stage-Hand01" / "notes"), "mine");
}

// What a live directory holds: brv's mark naming it, from the moment it is
// made; a kept one carries none until it is removed. Staged content lives
// in a folder of its own, and the directory stays marked after it left.
TEST(TempDirectoryTest, ItIsMarkedWhileItIsBrvsAndTheMarkNeverMeetsTheContent) {
  testing::TempDir dir;
  auto made = StagingDirectory::create(dir.path(), ".stage-", "content", 0755);
  ASSERT_TRUE(made) << made.error().text;
  EXPECT_EQ(made->content(), made->path() / "content");
  EXPECT_EQ(names_in(made->path()), (std::vector<std::string>{kTempDirectoryMark, "content"}));
  EXPECT_EQ(testing::read_file(made->path() / kTempDirectoryMark), mark_naming(made->path()));
  testing::write_file(made->content() / kTempDirectoryMark, "a file of the content's own");
  testing::write_file(made->content() / "SKILL.md", "x");
  fs::rename(made->content(), dir.path() / "placed");
  EXPECT_EQ(names_in(dir.path() / "placed"), (std::vector<std::string>{kTempDirectoryMark, "SKILL.md"}));
  EXPECT_EQ(names_in(made->path()), std::vector<std::string>{kTempDirectoryMark});
  const fs::path staging = made->path();
  { StagingDirectory dropped(std::move(*made)); }
  EXPECT_FALSE(fs::exists(staging));
  EXPECT_EQ(testing::read_file(dir.path() / "placed" / kTempDirectoryMark), "a file of the content's own");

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

// A run killed after its content left still leaves a marked directory,
// which the next run sweeps.
TEST(TempDirectoryTest, ARunKilledOnceItsContentLeftLeavesWhatTheNextSweepTakes) {
  testing::TempDir dir;
  const int status = testing::run_in_child([&] {
    auto made = StagingDirectory::create(dir.path(), ".stage-", "content", 0700);
    if (!made) return 10;
    testing::write_file(made->content() / "SKILL.md", "x");
    if (::rename(made->content().c_str(), (dir.path() / "placed").c_str()) != 0) return 11;
    ::raise(SIGKILL);
    return 12;
  });
  ASSERT_EQ(status, 128 + SIGKILL);
  ASSERT_EQ(names_in(dir.path()).size(), 2u);
  remove_stale_temp_directories(dir.path(), ".stage-");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"placed"});
}

// A directory that cannot be wholly removed says why, and keeps its mark
// for a later sweep.
TEST(TempDirectoryTest, RemovingNowNamesWhatStoppedIt) {
  testing::TempDir dir;
  const int status = testing::run_in_child([&] {
    auto made = TempDirectory::create(dir.path(), ".stage-");
    if (!made) return 10;
    testing::write_file(made->path() / "a" / "b" / "f", "x");
    // The sanitizer build checks a type the first time it meets it through
    // a pipe, which it could not make below: the error's text is made once
    // before the descriptors run out.
    (void)SystemError::from_errno(EMFILE);
    // No descriptor is left to open a directory with.
    while (::dup(0) >= 0) {
    }
    const std::optional<SystemError> failed = made->remove_now();
    if (!failed) return 11;
    return failed->code == EMFILE ? 0 : 12;
  });
  EXPECT_EQ(status, 0);
  const std::vector<std::string> left = names_in(dir.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(fs::exists(dir.path() / left[0] / kTempDirectoryMark));
  EXPECT_TRUE(is_stale_temp_directory(dir.path() / left[0], ".stage-"));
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
