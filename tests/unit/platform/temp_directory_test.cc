#include "platform/temp_directory.h"
#include "platform/staging_directory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "support/child_wait.h"
#include "support/lock_rules.h"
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
// leaves it, holding an awkward tree (or, when not `awkward`, one file);
// its name.
// Runs `make` in a child, which makes a directory in `parent` and calls
// the function it is given with it, where the child is killed outright (as
// a run dies that cannot clean up); the directory's name.
using KilledRunBody = std::function<void(const std::function<void(const fs::path&)>& die)>;
std::string leave_killed_run(const fs::path& parent, const KilledRunBody& make) {
  const fs::path name_file = parent / "killed-name";
  const int status = testing::run_in_child([&] {
    make([&](const fs::path& made) {
      testing::write_file(name_file, made.filename().string());
      ::raise(SIGKILL);
    });
    return 10;  // not made
  });
  EXPECT_EQ(status, 128 + SIGKILL);
  const std::string name = testing::read_file(name_file);
  fs::remove(name_file);
  return name;
}

std::string leave_stale_directory(const fs::path& parent, std::string_view prefix, bool awkward = true) {
  return leave_killed_run(parent, [&](const auto& die) {
    auto made = TempDirectory::create(parent, prefix);
    if (!made) return;
    if (awkward) {
      fill_awkwardly(made->path(), parent);
    } else {
      testing::write_file(made->path() / "content" / "file", "staged");
    }
    die(made->path());
  });
}

// What the mark of the directory at `path` would say if brv had made it:
// its device and inode numbers and its birth time.
std::string mark_naming(const fs::path& path) {
  struct statx st {};
  EXPECT_EQ(::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &st), 0) << path;
  EXPECT_NE(st.stx_mask & STATX_BTIME, 0u) << "the test's file system keeps no birth times";
  char birth[48];
  std::snprintf(birth, sizeof birth, "%lld.%09u", static_cast<long long>(st.stx_btime.tv_sec),
                static_cast<unsigned>(st.stx_btime.tv_nsec));
  return "brv temp directory " + std::to_string(makedev(st.stx_dev_major, st.stx_dev_minor)) + " " +
         std::to_string(st.stx_ino) + " " + birth + "\n";
}

ino_t inode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

// Keeps the directory `name` of `parent` in a tar archive, removes it, and
// restores it under its name with tar, as a user keeping a copy of a
// leftover would; tried again (up to a few times) until the restored
// directory has the inode number of the one removed, as a freed inode is
// often handed to the next new directory. Whether it has.
bool restore_from_tar(const fs::path& parent, const std::string& name) {
  const ino_t original = inode_of(parent / name);
  const fs::path archive = parent.parent_path() / (parent.filename().string() + "-" + name + ".tar");
  const testing::ProcessResult packed =
      testing::run_process({"tar", "cf", archive.string(), "-C", parent.string(), name}, testing::current_environment());
  EXPECT_EQ(packed.exit_code, 0) << packed.err;
  bool same = false;
  for (int attempt = 0; attempt < 20 && !same; ++attempt) {
    fs::remove_all(parent / name);
    const testing::ProcessResult unpacked =
        testing::run_process({"tar", "xf", archive.string(), "-C", parent.string()}, testing::current_environment());
    EXPECT_EQ(unpacked.exit_code, 0) << unpacked.err;
    same = inode_of(parent / name) == original;
  }
  fs::remove(archive);
  return same;
}

// Where the file system never hands a freed inode number back (a tmpfs),
// a restored leftover is told from the original by its numbers alone, and
// its row proves nothing about the birth time: the forged rows of the
// sweep table do.
void note_unless_inode_reused(bool reused) {
  if (!reused) {
    std::fprintf(stderr, "note: the restored leftover got another inode number here; its row does not reach the "
                         "birth time\n");
  }
}

// The text of a mark with the numbers of the directory at `path` and the
// birth time `birth` ("unborn": none).
std::string mark_with_birth(const fs::path& path, const std::string& birth) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return "brv temp directory " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " + birth + "\n";
}

// One directory a sweep meets, and whether it is a leftover.
struct SweepCase {
  std::string name;
  bool stale;
};

// Checks each case with is_stale_temp_directory, then sweeps `dir` of
// ".stage-" leftovers: exactly the stale ones go, and `others` stay beside
// the rest.
void expect_sweep_takes_the_stale(const fs::path& dir, const std::vector<SweepCase>& cases,
                                  std::vector<std::string> others = {}) {
  for (const SweepCase& c : cases) {
    EXPECT_EQ(is_stale_temp_directory(dir / c.name, ".stage-"), c.stale) << c.name;
    if (!c.stale) others.push_back(c.name);
  }
  std::sort(others.begin(), others.end());
  remove_stale_temp_directories(dir, ".stage-");
  EXPECT_EQ(names_in(dir), others);
}

// Only what no live owner holds and what brv's own mark names is a
// leftover: one row per kind of directory of the pattern's name and per
// kind of mark. A mark that names another directory (copied with its
// directory, extracted from an archive, made by hand, linked) leaves the
// directory the user's. Only a directory holding nothing of anyone's may go
// without it.
TEST(TempDirectoryTest, AStaleSweepTakesOnlyWhatNoLiveOwnerHoldsAndItsOwnMarkNames) {
  const brv::testing::ScopedLockRules system_locks(brv::testing::LockRules::Local);  // it needs working locks
  testing::TempDir dir;
  auto live = TempDirectory::create(dir.path(), ".stage-");
  ASSERT_TRUE(live);
  // A leftover kept in an archive, removed, and restored under its name
  // (often with its old inode number), with the user's own file added;
  // made first, as each run that leaves a leftover sweeps those before it.
  const std::string restored = leave_stale_directory(dir.path(), ".stage-", false);
  note_unless_inode_reused(restore_from_tar(dir.path(), restored));
  testing::write_file(dir.path() / restored / "keep.txt", "mine");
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
  // Another directory's whole mark taken out of an archive.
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
  // A mark with the directory's own numbers but another birth time (what a
  // directory made anew with a freed inode number meets), or none: the
  // numbers alone name nothing, whether or not inodes come back here.
  fs::create_directories(dir.path() / ".stage-Born01");
  testing::write_file(dir.path() / ".stage-Born01" / kTempDirectoryMark,
                      mark_with_birth(dir.path() / ".stage-Born01", "1.000000001"));
  fs::create_directories(dir.path() / ".stage-Born02");
  testing::write_file(dir.path() / ".stage-Born02" / kTempDirectoryMark,
                      mark_with_birth(dir.path() / ".stage-Born02", "unborn"));
  // What a run killed between making its directory and finishing its mark
  // leaves: nothing, an empty mark, or the start of its own mark.
  fs::create_directories(dir.path() / ".stage-Empty1");
  testing::write_file(dir.path() / ".stage-Empty2" / kTempDirectoryMark, "");
  fs::create_directories(dir.path() / ".stage-Half01");
  testing::write_file(dir.path() / ".stage-Half01" / kTempDirectoryMark,
                      mark_naming(dir.path() / ".stage-Half01").substr(0, 10));

  const std::vector<SweepCase> cases = {{stale, true},
               {live->path().filename().string(), false},
               {".stage-backup-AbC123", false},
               {".stage-AbC12", false},
               {".stage-Xyz789", false},
               {".stage-Lnk456", false},
               {".stage-Ab12Cd", false},
               {".stage-Copy01", false},
               {restored, false},
               {".stage-Tar001", false},
               {".stage-Tar002", false},
               {".stage-Hand01", false},
               {".stage-Hand02", false},
               {".stage-Hard01", false},
               {".stage-Link01", false},
               {".stage-Dir001", false},
               {".stage-Born01", false},
               {".stage-Born02", false},
               {".stage-Empty1", true},
               {".stage-Empty2", true},
               {".stage-Half01", true}};
  expect_sweep_takes_the_stale(dir.path(), cases, {copied_whole});
  EXPECT_EQ(testing::read_file(dir.path() / ".stage-Ab12Cd" / "notes.txt"), "mine");
  EXPECT_EQ(testing::read_file(dir.path() / ".stage-Copy01" / "notes.txt"), "mine");
  EXPECT_EQ(testing::read_file(dir.path() / ".stage-Tar001" / "keep.txt"), "mine");
  EXPECT_EQ(testing::read_file(dir.path() / restored / "keep.txt"), "mine");
  EXPECT_EQ(testing::read_file(dir.path() / ".stage-Hand01" / "notes"), "mine");
}

// What a live directory holds: brv's mark naming it, from the moment it is
// made; a kept one's mark names none until it is removed. Staged content
// lives in a folder of its own, and the directory stays marked after it
// left.
TEST(TempDirectoryTest, ItIsMarkedWhileItIsBrvsAndTheMarkNeverMeetsTheContent) {
  const brv::testing::ScopedLockRules system_locks(brv::testing::LockRules::Local);  // it needs working locks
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
  EXPECT_EQ(names_in(kept->path()), std::vector<std::string>{kTempDirectoryMark});
  EXPECT_NE(testing::read_file(kept->path() / kTempDirectoryMark), mark_naming(kept->path()));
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
  const brv::testing::ScopedLockRules system_locks(brv::testing::LockRules::Local);  // it needs working locks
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
  const brv::testing::ScopedLockRules system_locks(brv::testing::LockRules::Local);  // it needs working locks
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
void run_concurrent_temp_directory_creators() {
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

TEST(TempDirectoryTest, ConcurrentCreatorsInOneFolderNeverFail) {
  using testing::LockRules;
  for (LockRules rules : {LockRules::Local, LockRules::Nfs, LockRules::None}) {
    SCOPED_TRACE(testing::lock_rules_name(rules));
    const testing::ScopedLockRules in_force(rules);
    run_concurrent_temp_directory_creators();
  }
}


// A directory of `prefix` in `parent` that another process holds through
// its live TempDirectory until this object goes.
class HeldTempDirectory {
public:
  HeldTempDirectory(const fs::path& parent, std::string_view prefix) {
    int to_test[2];
    int to_holder[2];
    if (::pipe2(to_test, O_CLOEXEC) != 0 || ::pipe2(to_holder, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(to_test[0]);
      ::close(to_holder[1]);
      {
        auto made = TempDirectory::create(parent, prefix);
        const std::string name = made ? made->path().filename().string() : "";
        (void)write_all_or_errno(to_test[1], name + "\n");
        char byte = 0;
        while (::read(to_holder[0], &byte, 1) > 0) {
        }
      }
      ::_exit(0);
    }
    ::close(to_test[1]);
    ::close(to_holder[0]);
    release_ = UniqueFd(to_holder[1]);
    char byte = 0;
    while (::read(to_test[0], &byte, 1) == 1 && byte != '\n') name_ += byte;
    ::close(to_test[0]);
  }
  ~HeldTempDirectory() {
    release_.reset();
    if (pid_ > 0) (void)testing::reap_with_deadline(pid_, std::chrono::seconds(30));
  }
  HeldTempDirectory(const HeldTempDirectory&) = delete;
  HeldTempDirectory& operator=(const HeldTempDirectory&) = delete;

  const std::string& name() const { return name_; }

private:
  pid_t pid_ = -1;
  UniqueFd release_;
  std::string name_;
};

// Whatever rules a file system takes locks by (as here; as an NFS client
// without local locks, which locks no directory and no file open for
// reading only; none at all), every directory is made, marked and used,
// no live one is ever swept, and a sweep takes a leftover only where it
// can prove its run gone: with locks, every leftover; without, only empty
// directories.
TEST(TempDirectoryTest, UnderEveryLockRuleLiveDirectoriesStayAndOnlyProvenLeftoversGo) {
  using testing::LockRules;
  for (LockRules rules : {LockRules::Local, LockRules::Nfs, LockRules::None}) {
    SCOPED_TRACE(testing::lock_rules_name(rules));
    const testing::ScopedLockRules in_force(rules);
    testing::TempDir dir;
    {
      const UniqueFd probe(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      const int locked = ::flock(probe.get(), LOCK_EX | LOCK_NB);
      const int code = locked == 0 ? 0 : errno;
      const int expected_code = rules == LockRules::Local ? 0 : rules == LockRules::Nfs ? EBADF : ENOLCK;
      ASSERT_EQ(code, expected_code) << "the lock rules are not in force";
    }
    auto live = TempDirectory::create(dir.path(), ".stage-");
    ASSERT_TRUE(live) << live.error().text;
    // Made without its lock, it is never proven dead: its mark names it not.
    const std::string live_mark = testing::read_file(live->path() / kTempDirectoryMark);
    if (rules == LockRules::None) {
      EXPECT_NE(live_mark, mark_naming(live->path()));
    } else {
      EXPECT_EQ(live_mark, mark_naming(live->path()));
    }
    const HeldTempDirectory held(dir.path(), ".stage-");
    ASSERT_FALSE(held.name().empty());
    // Each run that leaves one sweeps those before it: the restored copy,
    // which is not one, comes first.
    const std::string restored = leave_stale_directory(dir.path(), ".stage-", false);
    note_unless_inode_reused(restore_from_tar(dir.path(), restored));
    testing::write_file(dir.path() / restored / "notes", "mine");
    const std::string killed = leave_stale_directory(dir.path(), ".stage-", false);
    fs::create_directories(dir.path() / ".stage-Empty1");
    testing::write_file(dir.path() / ".stage-Half01" / kTempDirectoryMark, "brv temp");

    const bool provable = rules != LockRules::None;
    expect_sweep_takes_the_stale(dir.path(), {{live->path().filename().string(), false},
                                              {held.name(), false},
                                              {killed, provable},
                                              {".stage-Empty1", true},
                                              {".stage-Half01", provable},
                                              {restored, false}});
    EXPECT_EQ(testing::read_file(dir.path() / restored / "notes"), "mine");
    EXPECT_TRUE(fs::exists(live->path() / kTempDirectoryMark));
    EXPECT_TRUE(fs::exists(dir.path() / held.name() / kTempDirectoryMark));

    // A kept one under these rules: made, never swept, removed on demand.
    auto kept_one = TempDirectory::create_kept(dir.path(), ".stage-");
    ASSERT_TRUE(kept_one) << kept_one.error().text;
    testing::write_file(kept_one->path() / "previous" / "SKILL.md", "old");
    EXPECT_FALSE(is_stale_temp_directory(kept_one->path(), ".stage-"));
    const fs::path kept_path = kept_one->path();
    EXPECT_EQ(kept_one->remove_now(), std::nullopt);
    EXPECT_FALSE(fs::exists(kept_path));
  }
}

// Between the sweep's check of a leftover and its removal, the name may
// come to stand for something else: the leftover renamed away and a
// folder of the user's renamed to its name. What goes is only what was
// inside the directory checked; the user's folder stays, whatever it holds.
TEST(TempDirectoryTest, ASweepRemovesOnlyWhatIsInsideTheDirectoryItChecked) {
  const brv::testing::ScopedLockRules system_locks(brv::testing::LockRules::Local);  // it needs working locks
  const struct {
    bool marked;          // a leftover marked whole, or one with an unfinished mark alone
    bool user_has_files;  // the user's folder holds a file, or nothing
  } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.marked ? "marked" : "unfinished") + (c.user_has_files ? ", files" : ", empty"));
    testing::TempDir dir;
    std::string name = ".stage-Half01";
    if (c.marked) {
      name = leave_stale_directory(dir.path(), ".stage-", false);
    } else {
      testing::write_file(dir.path() / name / kTempDirectoryMark, "brv te");
    }
    const fs::path users = dir.path() / "mine";
    fs::create_directories(users);
    if (c.user_has_files) testing::write_file(users / "notes", "mine");
    bool swapped = false;
    remove_stale_temp_directory(dir.path() / name, ".stage-", [&] {
      fs::rename(dir.path() / name, dir.path() / "moved-away");
      fs::rename(users, dir.path() / name);
      swapped = true;
    });
    ASSERT_TRUE(swapped) << "not taken for a leftover";
    ASSERT_TRUE(fs::is_directory(dir.path() / name)) << "the user's folder went";
    if (c.user_has_files) {
      EXPECT_EQ(testing::read_file(dir.path() / name / "notes"), "mine");
    }
    EXPECT_TRUE(fs::is_empty(dir.path() / "moved-away"));
  }
}

TEST(TempDirectoryTest, MakingOneSweepsTheLeftoversOfItsPrefixFirst) {
  const brv::testing::ScopedLockRules system_locks(brv::testing::LockRules::Local);  // it needs working locks
  testing::TempDir dir;
  const std::string stale = leave_stale_directory(dir.path(), ".stage-");
  const std::string other = leave_stale_directory(dir.path(), ".other-");
  auto made = TempDirectory::create(dir.path(), ".stage-");
  ASSERT_TRUE(made);
  std::vector<std::string> expected = {other, made->path().filename().string()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(dir.path()), expected) << stale;
}

// What a run killed outright leaves of a kept directory of `prefix` in
// `parent`: nothing but its mark, or, when `keeping`, a folder of the
// user's in it too; its name.
std::string leave_kept_directory(const fs::path& parent, std::string_view prefix, bool keeping) {
  return leave_killed_run(parent, [&](const auto& die) {
    auto made = TempDirectory::create_kept(parent, prefix);
    if (!made) return;
    if (keeping) testing::write_file(made->path() / "previous" / "SKILL.md", "old");
    die(made->path());
  });
}

// A leftover that `leave` makes in a folder of its own, out of the sweeps
// of the others made in `parent`, then moved into `parent` (a rename keeps
// what names it); its name.
std::string left_apart(const fs::path& parent, const std::function<std::string(const fs::path&)>& leave) {
  const fs::path apart = parent / "apart";
  fs::create_directory(apart);
  const std::string name = leave(apart);
  fs::rename(apart / name, parent / name);
  fs::remove(apart);
  return name;
}

// The run that makes a directory and the run that sweeps may meet other
// lock rules: hosts of one NFS export, a lock manager back after a restart.
// Only what a run made under its lock and left is ever swept, and never a
// live one, whoever sweeps; a kept one goes only while it keeps nothing.
TEST(TempDirectoryTest, OnlyADirectoryMadeUnderItsLockIsEverProvenDeadWhateverRulesTheSweeperMeets) {
  using testing::LockRules;
  const LockRules all[] = {LockRules::Local, LockRules::Nfs, LockRules::None};
  for (LockRules maker : all) {
    for (LockRules sweeper : all) {
      SCOPED_TRACE("made under " + testing::lock_rules_name(maker) + ", swept under " +
                   testing::lock_rules_name(sweeper));
      testing::TempDir dir;
      std::optional<testing::ScopedLockRules> making(maker);
      const HeldTempDirectory held(dir.path(), ".stage-");
      ASSERT_FALSE(held.name().empty());
      testing::write_file(dir.path() / held.name() / "content" / "file", "staged");
      const std::string killed = left_apart(dir.path(), [](const fs::path& in) {
        return leave_stale_directory(in, ".stage-", false);
      });
      const std::string kept_empty = left_apart(dir.path(), [](const fs::path& in) {
        return leave_kept_directory(in, ".stage-", false);
      });
      const std::string kept_full = left_apart(dir.path(), [](const fs::path& in) {
        return leave_kept_directory(in, ".stage-", true);
      });
      making.reset();
      const testing::ScopedLockRules sweeping(sweeper);
      const bool provable = maker != LockRules::None && sweeper != LockRules::None;
      expect_sweep_takes_the_stale(dir.path(), {{held.name(), false},
                                                {killed, provable},
                                                {kept_empty, provable},
                                                {kept_full, false}});
      EXPECT_EQ(testing::read_file(dir.path() / held.name() / "content" / "file"), "staged");
      EXPECT_EQ(testing::read_file(dir.path() / kept_full / "previous" / "SKILL.md"), "old");
    }
  }
}

// Where the file system keeps no birth times, or the system refuses statx
// (container profiles older than the call), a directory is made and used
// all the same, its mark names it not, and what a killed run left stays;
// a leftover marked where birth times were kept stays too once they are not
// to be had.
TEST(TempDirectoryTest, WithoutBirthTimesDirectoriesAreMadeAndNoMarkedLeftoverIsSwept) {
  const brv::testing::ScopedLockRules system_locks(brv::testing::LockRules::Local);  // it needs working locks
  using testing::StatxRules;
  for (StatxRules rules : {StatxRules::System, StatxRules::Unborn, StatxRules::Refused}) {
    SCOPED_TRACE(testing::statx_rules_name(rules));
    testing::TempDir dir;
    const std::string made_with_birth_times = left_apart(dir.path(), [](const fs::path& in) {
      return leave_stale_directory(in, ".stage-", false);
    });
    const testing::ScopedStatxRules in_force(rules);
    {
      struct statx probe {};
      const int answered = ::statx(AT_FDCWD, dir.path().c_str(), 0, STATX_BTIME, &probe);
      const bool born = answered == 0 && (probe.stx_mask & STATX_BTIME) != 0;
      ASSERT_EQ(born, rules == StatxRules::System) << "the statx rules are not in force";
    }
    const std::string killed = left_apart(dir.path(), [](const fs::path& in) {
      return leave_stale_directory(in, ".stage-", false);
    });
    // Made and used where it would otherwise sweep the others.
    fs::create_directory(dir.path() / "live");
    auto live = StagingDirectory::create(dir.path() / "live", ".stage-", "content", 0700);
    ASSERT_TRUE(live) << live.error().text;
    testing::write_file(live->content() / "file", "staged");
    EXPECT_FALSE(is_stale_temp_directory(live->path(), ".stage-"));
    fs::create_directories(dir.path() / ".stage-Empty1");
    const bool born = rules == StatxRules::System;
    expect_sweep_takes_the_stale(dir.path(), {{made_with_birth_times, born}, {killed, born}, {".stage-Empty1", true}},
                                 {"live"});
    EXPECT_TRUE(live->content_in_place());
  }
}

// A staging directory tells whether its content folder is still the one
// it made, so that nothing is packed from a folder gone or swapped.
TEST(TempDirectoryTest, AStagingDirectoryKnowsWhenItsContentIsGone) {
  testing::TempDir dir;
  auto made = StagingDirectory::create(dir.path(), ".stage-", "content", 0700);
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->content_in_place());
  fs::rename(made->content(), dir.path() / "away");
  EXPECT_FALSE(made->content_in_place());
  fs::create_directory(made->content());
  EXPECT_FALSE(made->content_in_place()) << "another folder of that name";
  fs::remove(made->content());
  fs::rename(dir.path() / "away", made->content());
  EXPECT_TRUE(made->content_in_place());
}

}  // namespace
}  // namespace brv::platform
