#include "commands/update/replace_binary.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/temp_directory.h"
#include "platform/unique_fd.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/lock_rules.h"

namespace brv::commands::update {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// The file at `path`, open for reading, its position at the end.
platform::UniqueFd opened(const fs::path& path) {
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  ::lseek(fd.get(), 0, SEEK_END);
  return fd;
}

// A program that starts and answers --version.
constexpr const char* kRunnable = "#!/bin/sh\nexit 0\n";

std::size_t entries(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// The names in `dir`, sorted.
std::vector<std::string> names_beside_target(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The staging directory an update killed outright leaves in `dir`: made by
// a child, which writes half a program into it and is then killed with
// SIGKILL. Its name (empty when the child could not make it).
std::string leave_killed_update_staging(const fs::path& dir) {
  const fs::path name_file = dir.parent_path() / "killed-update-name";
  const int status = testing::run_in_child([&] {
    auto made = platform::TempDirectory::create(dir, kUpdateStagingPrefix);
    if (!made) return 10;
    write_file(made->path() / "brv", "#!/bin/sh\necho half a prog");
    write_file(name_file, made->path().filename().string());
    ::raise(SIGKILL);
    return 11;  // not reached
  });
  EXPECT_EQ(status, 128 + SIGKILL);
  std::error_code ec;
  if (!fs::exists(name_file, ec)) return {};
  std::string name = read_file(name_file);
  fs::remove(name_file);
  return name;
}

TEST(ReplaceRunningBinaryTest, PutsTheNewProgramInPlaceWithTheOldMode) {
  TempDir tmp;
  fs::create_directories(tmp / "bin");
  const fs::path target = tmp / "bin" / "brv";
  write_file(target, "old");
  fs::permissions(target, fs::perms(0751));
  write_file(tmp / "new", kRunnable);

  ASSERT_TRUE(replace_running_binary(opened(tmp / "new").get(), target, "https://example.test").ok());
  EXPECT_EQ(read_file(target), kRunnable);
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0751));
  EXPECT_EQ(entries(tmp / "bin"), 1u);
  EXPECT_TRUE(fs::exists(tmp / "new"));
}

TEST(ReplaceRunningBinaryTest, AFailedCopyKeepsTheOldProgramAndLeavesNothing) {
  TempDir tmp;
  fs::create_directories(tmp / "bin");
  const fs::path target = tmp / "bin" / "brv";
  write_file(target, "old");

  fs::create_directory(tmp / "unreadable");
  Status status = replace_running_binary(opened(tmp / "unreadable").get(), target, "https://example.test");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().kind(), CliError::Kind::Io);
  EXPECT_EQ(status.error().message(), "Failed to install new binary");
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(entries(tmp / "bin"), 1u);
}

// A new program that does not run is never put in place.
TEST(ReplaceRunningBinaryTest, AProgramThatDoesNotRunKeepsTheOldOne) {
  TempDir tmp;
  fs::create_directories(tmp / "bin");
  const fs::path target = tmp / "bin" / "brv";
  write_file(target, "old");
  fs::permissions(target, fs::perms(0755));
  write_file(tmp / "new", "#!/bin/sh\nexit 7\n");
  Status status = replace_running_binary(opened(tmp / "new").get(), target, "https://example.test");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), "Downloaded brv binary failed `brv --version` (exit code 7); brv was not updated");
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(entries(tmp / "bin"), 1u);
}

// What lies beside the program an update replaces: only the staging
// directory of a killed update (marked, its lock free) is the update's to
// remove. A user's own file or directory of the staging pattern and the
// live staging directory of another update stay.
TEST(ReplaceRunningBinaryTest, OnlyAKilledUpdatesStagingBesideTheTargetIsSwept) {
  const brv::testing::ScopedLockRules system_locks(brv::testing::LockRules::Local);  // it needs working locks
  TempDir tmp;
  fs::create_directories(tmp / "bin");
  const fs::path dir = tmp / "bin";
  const fs::path target = dir / "brv";
  write_file(target, "old");
  fs::permissions(target, fs::perms(0755));
  write_file(tmp / "new", kRunnable);
  // Held for the whole update, as a run at work holds its own.
  std::optional<platform::TempDirectory> live;

  const struct {
    const char* what;
    std::function<std::string()> arrange;  // makes the entry in `dir`; its name
    bool swept;
  } cases[] = {
      {"a user's file of the pattern",
       [&] {
         write_file(dir / ".brv-update-Ab12Cd", "mine");
         return std::string(".brv-update-Ab12Cd");
       },
       false},
      {"a user's directory of the pattern",
       [&] {
         write_file(dir / ".brv-update-Cd34Ef" / "notes.txt", "mine");
         return std::string(".brv-update-Cd34Ef");
       },
       false},
      {"another update's staging at work",
       [&] {
         auto made = platform::TempDirectory::create(dir, kUpdateStagingPrefix);
         if (!made) return std::string();
         write_file(made->path() / "brv", "being written");
         live = std::move(*made);
         return live->path().filename().string();
       },
       false},
      {"a killed update's staging", [&] { return leave_killed_update_staging(dir); }, true},
  };
  std::vector<std::string> names;
  for (const auto& c : cases) {
    names.push_back(c.arrange());
    ASSERT_FALSE(names.back().empty()) << c.what;
    ASSERT_TRUE(fs::exists(dir / names.back())) << c.what;
  }

  const Status replaced = replace_running_binary(opened(tmp / "new").get(), target, "https://example.test");
  ASSERT_TRUE(replaced.ok()) << replaced.error().message() << ": "
                             << (replaced.error().source() ? replaced.error().source()->text() : "");
  EXPECT_EQ(read_file(target), kRunnable);
  std::vector<std::string> expected{"brv"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(fs::exists(dir / names[i]), !cases[i].swept) << names[i];
    if (!cases[i].swept) expected.push_back(names[i]);
  }
  std::sort(expected.begin(), expected.end());
  // Nothing else either: the update's own staging went with it.
  EXPECT_EQ(names_beside_target(dir), expected);
  EXPECT_EQ(read_file(dir / ".brv-update-Ab12Cd"), "mine");
  EXPECT_EQ(read_file(dir / ".brv-update-Cd34Ef" / "notes.txt"), "mine");
  EXPECT_EQ(read_file(live->path() / "brv"), "being written");
}

TEST(ReplaceRunningBinaryTest, ADirectoryThatTakesNoFileGivesTheReinstallAdvice) {
  TempDir tmp;
  write_file(tmp / "new", kRunnable);
  const fs::path target = tmp / "gone" / "brv";
  Status status = replace_running_binary(opened(tmp / "new").get(), target, "https://example.test");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().kind(), CliError::Kind::Io);
  EXPECT_EQ(status.error().message(),
            "Cannot write to " + target.string() +
                "; reinstall to a writable directory with `curl -fsSL https://example.test | "
                "BRV_INSTALL_DIR=\"$HOME/.local/bin\" bash`");
  ASSERT_NE(status.error().source(), nullptr);
  EXPECT_EQ(status.error().source()->text(), "No such file or directory (os error 2)");
}

// A staging directory that cannot be made for another reason (here no
// descriptor is left) is told as it is: the folder is writable, and the
// advice to reinstall elsewhere would send the user the wrong way.
TEST(ReplaceRunningBinaryTest, AFailureOfAWritableFolderGivesNoReinstallAdvice) {
  TempDir tmp;
  write_file(tmp / "new", kRunnable);
  write_file(tmp / "brv", "old");
  const fs::path target = tmp / "brv";
  const int status = brv::testing::run_in_child([&] {
    const platform::UniqueFd program = opened(tmp / "new");
    // The sanitizer build checks a type the first time it meets it through
    // a pipe, which it could not make below: the error is made once before
    // the descriptors run out.
    {
      const Status warm = CliError::io("Failed to install new binary",
                                       platform::SystemError::from_errno(EMFILE).shown_source());
      const Status copied = warm;
      (void)copied.error().source()->text();
    }
    while (::dup(0) >= 0) {
    }
    const Status replaced = replace_running_binary(program.get(), target, "https://example.test");
    if (replaced.ok()) return 10;
    if (replaced.error().message() != "Failed to install new binary") return 11;
    return replaced.error().source() != nullptr &&
                   replaced.error().source()->text() == "Too many open files (os error 24)"
               ? 0
               : 12;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(target), "old");
}

}  // namespace
}  // namespace brv::commands::update
