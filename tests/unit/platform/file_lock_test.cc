#include "platform/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "support/lock_rules.h"
#include "support/wait_for.h"
#include "support/temp_dir.h"

namespace brv::platform {
namespace {

using brv::testing::TempDir;
using brv::testing::write_file;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Whether the kernel's lock table (/proc/locks) shows a request for a
// flock on the inode `inode` that waits for another's lock: a line
// "N: -> FLOCK ADVISORY WRITE <pid> <major>:<minor>:<inode> 0 EOF". (The
// device is left out: some file systems report another one in stat.)
bool flock_waits_on(ino_t inode) {
  std::ifstream locks("/proc/locks");
  const std::string target = ":" + std::to_string(inode) + " ";
  for (std::string line; std::getline(locks, line);) {
    if (line.find("-> FLOCK") != std::string::npos && line.find(target) != std::string::npos) return true;
  }
  return false;
}

TEST(FileLockTest, ASecondLockOfTheDirectoryWaitsForTheFirst) {
  const brv::testing::ScopedLockRules system_locks(brv::testing::LockRules::Local);  // it needs working locks
  TempDir dir;
  struct stat st {};
  ASSERT_EQ(::stat(dir.path().c_str(), &st), 0);
  std::atomic<bool> second_held{false};
  std::thread waiter;
  {
    auto first = FileLock::lock_directory(dir.path());
    ASSERT_TRUE(first);
    waiter = std::thread([&] {
      auto second = FileLock::lock_directory(dir.path());
      ASSERT_TRUE(second);
      second_held = true;
    });
    (void)brv::testing::wait_for([&] { return flock_waits_on(st.st_ino) || second_held; });
    EXPECT_TRUE(flock_waits_on(st.st_ino)) << "the second lock is not waiting";
    EXPECT_FALSE(second_held);
  }
  waiter.join();
  EXPECT_TRUE(second_held);
}

// Where a directory, or a file open for reading only, cannot be locked (an
// NFS client without local locks), both locks are taken all the same and
// still have a second wait for the first; where nothing can be locked,
// they are given at once and the updates go on without them.
TEST(FileLockTest, LocksHoldAsNfsTakesThemAndGoOnWhereNoneCanBeHad) {
  using brv::testing::LockRules;
  for (LockRules rules : {LockRules::Nfs, LockRules::None}) {
    for (bool directory : {true, false}) {
      SCOPED_TRACE(brv::testing::lock_rules_name(rules) + (directory ? ", directory" : ", file"));
      const brv::testing::ScopedLockRules in_force(rules);
      TempDir dir;
      write_file(dir / "state.json", "{}");
      const auto lock_once = [&]() -> std::optional<FileLock> {
        if (directory) {
          auto held = FileLock::lock_directory(dir.path());
          if (!held) ADD_FAILURE() << held.error().message();
          return held ? std::optional<FileLock>(std::move(held).value()) : std::nullopt;
        }
        auto held = FileLock::lock_existing_file(dir / "state.json");
        if (!held || !held->has_value()) ADD_FAILURE() << "no lock on the file";
        return held ? std::move(held).value() : std::nullopt;
      };
      std::atomic<bool> second_held{false};
      std::thread waiter;
      {
        std::optional<FileLock> first = lock_once();
        ASSERT_TRUE(first);
        waiter = std::thread([&] {
          std::optional<FileLock> second = lock_once();
          second_held = second.has_value();
        });
        if (rules == LockRules::Nfs) {
          struct stat st {};
          ASSERT_EQ(::stat((directory ? dir / kDirectoryLockFile : dir / "state.json").c_str(), &st), 0);
          (void)brv::testing::wait_for([&] { return flock_waits_on(st.st_ino) || second_held; });
          EXPECT_TRUE(flock_waits_on(st.st_ino)) << "the second lock is not waiting";
          EXPECT_FALSE(second_held);
        } else {
          EXPECT_TRUE(brv::testing::wait_for([&] { return second_held.load(); }));
        }
      }
      waiter.join();
      EXPECT_TRUE(second_held);
    }
  }
}

TEST(FileLockTest, MissingPlacesAndFilesThatAreNotRegular) {
  TempDir dir;
  auto missing_dir = FileLock::lock_directory(dir / "missing");
  ASSERT_FALSE(missing_dir);
  EXPECT_EQ(missing_dir.error().message(), "Failed to lock " + (dir / "missing").string());

  auto missing_file = FileLock::lock_existing_file(dir / "missing");
  ASSERT_TRUE(missing_file);
  EXPECT_FALSE(missing_file->has_value());

  auto directory = FileLock::lock_existing_file(dir.path());
  EXPECT_FALSE(directory);
}

TEST(FileLockTest, TellsWhetherThePathStillNamesTheLockedFile) {
  TempDir dir;
  write_file(dir / "f", "1");
  auto lock = FileLock::lock_existing_file(dir / "f");
  ASSERT_TRUE(lock && lock->has_value());
  EXPECT_TRUE((*lock)->still_names(dir / "f"));
  fs::remove(dir / "f");
  EXPECT_FALSE((*lock)->still_names(dir / "f"));
  write_file(dir / "f", "2");
  EXPECT_FALSE((*lock)->still_names(dir / "f"));
}

// Where only a file open for writing can be locked (NFS), the file is
// opened a second time. A file removed between the two openings is no file,
// as one missing from the start; one replaced there is taken up again: the
// lock is on a regular file now at the name, and what is no regular file
// is refused, as it is when found there at once.
TEST(FileLockTest, AFileRemovedOrReplacedBetweenItsTwoOpeningsIsTakenAsItIsNow) {
  enum class Outcome { NoFile, LockOnTheNewFile, Refused };
  struct Case {
    const char* name;
    void (*change)(const fs::path& file);
    Outcome outcome;
  };
  const Case cases[] = {
      {"removed", [](const fs::path& file) { fs::remove(file); }, Outcome::NoFile},
      {"replaced by another file",
       [](const fs::path& file) {
         write_file(file.string() + ".new", "{\"new\":true}");
         fs::rename(file.string() + ".new", file);
       },
       Outcome::LockOnTheNewFile},
      {"replaced by a directory",
       [](const fs::path& file) {
         fs::remove(file);
         fs::create_directory(file);
       },
       Outcome::Refused},
  };
  const brv::testing::ScopedLockRules in_force(brv::testing::LockRules::Nfs);
  // Each case on its own, so that one that fails stops only itself.
  const auto check = [](const Case& c) {
    TempDir dir;
    const fs::path file = dir / "state.json";
    write_file(file, "{}");
    int reopenings = 0;
    auto lock = FileLock::lock_existing_file(file, [&] {
      if (reopenings++ == 0) c.change(file);
    });
    EXPECT_GE(reopenings, 1) << "the file was not opened a second time";
    switch (c.outcome) {
      case Outcome::NoFile:
        ASSERT_TRUE(lock) << lock.error().message();
        EXPECT_FALSE(lock->has_value());
        break;
      case Outcome::LockOnTheNewFile: {
        ASSERT_TRUE(lock) << lock.error().message();
        ASSERT_TRUE(lock->has_value());
        EXPECT_TRUE((*lock)->still_names(file));
        // The new file's lock is held: another descriptor of it cannot take it.
        const UniqueFd other(::open(file.c_str(), O_RDWR | O_CLOEXEC));
        ASSERT_TRUE(other.valid());
        EXPECT_EQ(take_exclusive_lock(other.get(), false), LockTaken::Busy);
        break;
      }
      case Outcome::Refused:
        ASSERT_FALSE(lock);
        EXPECT_EQ(lock.error().message(), "Failed to lock " + file.string());
        break;
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    check(c);
  }
}

}  // namespace
}  // namespace brv::platform
