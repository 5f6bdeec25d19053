#include "platform/file_read.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "support/process.h"
#include "support/temp_dir.h"

namespace brv::platform {
namespace {

using brv::testing::TempDir;
using brv::testing::write_file;
namespace fs = std::filesystem;

class FileReadTest : public ::testing::Test {
protected:
  TempDir dir_;
};

TEST_F(FileReadTest, ReadsARegularFileAndALinkToOne) {
  write_file(dir_ / "a.txt", "hello");
  fs::create_symlink(dir_ / "a.txt", dir_ / "link");
  for (const fs::path& path : {dir_ / "a.txt", dir_ / "link"}) {
    FileRead read = read_file(path, 5);
    ASSERT_TRUE(read.ok()) << read.error.text;
    EXPECT_EQ(read.content, "hello");
  }
}

TEST_F(FileReadTest, AMissingFileIsNoFailure) {
  FileRead read = read_file(dir_ / "missing", 10);
  EXPECT_EQ(read.status, FileRead::Status::Missing);
}

// Each is refused at once, without reading: a cloned repository can carry a
// link to /dev/zero, and a FIFO would wait for a writer forever.
TEST_F(FileReadTest, AnythingButARegularFileIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir_ / "zero");
  fs::create_directory(dir_ / "dir");
  const auto started = std::chrono::steady_clock::now();
  for (const fs::path& path : {dir_ / "fifo", dir_ / "zero", dir_ / "dir", fs::path("/dev/null")}) {
    FileRead read = read_file(path, kMaxStateFileBytes);
    EXPECT_EQ(read.status, FileRead::Status::Failed) << path;
    EXPECT_EQ(read.error.text, kNotRegularFile) << path;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

TEST_F(FileReadTest, AFileOverTheCapIsRefused) {
  write_file(dir_ / "big", std::string(11, 'x'));
  FileRead read = read_file(dir_ / "big", 10);
  EXPECT_EQ(read.status, FileRead::Status::Failed);
  EXPECT_EQ(read.error.text, "file is larger than 10 bytes");
  EXPECT_TRUE(read_file(dir_ / "big", 11).ok());
}

TEST_F(FileReadTest, TextMustBeUtf8) {
  write_file(dir_ / "bad", "a\xff");
  FileRead read = read_text(dir_ / "bad", 10);
  EXPECT_EQ(read.status, FileRead::Status::Failed);
  EXPECT_EQ(read.error.text, "stream did not contain valid UTF-8");
  EXPECT_TRUE(read_file(dir_ / "bad", 10).ok());
}

// Root reads any file, so the reads run as an unprivileged user; the
// readable file shows that only the file's own mode keeps it out.
TEST_F(FileReadTest, AnUnreadableFileGivesTheSystemError) {
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0711), 0);
  write_file(dir_ / "open", "x");
  write_file(dir_ / "locked", "x");
  ASSERT_EQ(::chmod((dir_ / "open").c_str(), 0644), 0);
  ASSERT_EQ(::chmod((dir_ / "locked").c_str(), 0), 0);
  const int status = brv::testing::run_unprivileged([this] {
    if (!read_file(dir_ / "open", 10).ok()) return 10;
    FileRead read = read_file(dir_ / "locked", 10);
    if (read.status != FileRead::Status::Failed) return 11;
    if (read.error.text.find("os error 13") == std::string::npos) {
      std::fprintf(stderr, "unexpected error: %s\n", read.error.text.c_str());
      return 12;
    }
    return 0;
  });
  EXPECT_EQ(status, 0) << "10: the readable file failed, 11: the unreadable one was read, 12: another error, "
                       << brv::testing::kPrivilegesKept << ": root's privileges kept";
}

}  // namespace
}  // namespace brv::platform
