#include "commands/update/replace_binary.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "platform/unique_fd.h"
#include "support/temp_dir.h"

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
}

}  // namespace
}  // namespace brv::commands::update
