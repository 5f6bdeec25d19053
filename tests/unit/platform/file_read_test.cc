#include "platform/file_read.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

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

// failure() is what callers that treat every outcome but Ok alike report.
TEST_F(FileReadTest, FailureNamesWhyThereAreNoBytes) {
  write_file(dir_ / "small", "abc");
  EXPECT_EQ(read_file(dir_ / "small", 10).failure(), nullptr);
  const error::SourcePtr missing = read_file(dir_ / "missing", 10).failure();
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->text(), "No such file or directory (os error 2)");
  const error::SourcePtr large = read_file(dir_ / "small", 2).failure();
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(large->text(), "file is larger than 2 bytes");
  const error::SourcePtr device = read_file("/dev/zero", 10).failure();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->text(), kNotRegularFile);
}

TEST_F(FileReadTest, TextMustBeUtf8) {
  write_file(dir_ / "bad", "a\xff");
  FileRead read = read_text(dir_ / "bad", 10);
  EXPECT_EQ(read.status, FileRead::Status::Failed);
  EXPECT_EQ(read.error.text, "stream did not contain valid UTF-8");
  EXPECT_TRUE(read_file(dir_ / "bad", 10).ok());
}

TEST_F(FileReadTest, AnUnreadableFileGivesTheSystemError) {
  write_file(dir_ / "locked", "x");
  ::chmod((dir_ / "locked").c_str(), 0);
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  FileRead read = read_file(dir_ / "locked", 10);
  EXPECT_EQ(read.status, FileRead::Status::Failed);
  EXPECT_NE(read.error.text.find("os error 13"), std::string::npos) << read.error.text;
}

}  // namespace
}  // namespace brv::platform
