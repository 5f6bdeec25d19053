#include "platform/file_read.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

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
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

// A file the user names may be a pipe or a character device, read to its end
// under the same cap; a directory is still no file.
TEST_F(FileReadTest, ANamedFileMayBeAPipeOrACharacterDevice) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The writer comes whenever it likes: opening waits for it, as `cat` would.
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    const std::string text = "A=1\n";
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
  });
  FileRead piped = read_named_text(fifo, kMaxStateFileBytes);
  writer.join();
  ASSERT_TRUE(piped.ok()) << piped.error.text;
  EXPECT_EQ(piped.content, "A=1\n");

  FileRead empty = read_named_file("/dev/null", 10);
  ASSERT_TRUE(empty.ok()) << empty.error.text;
  EXPECT_EQ(empty.content, "");

  FileRead endless = read_named_file("/dev/zero", 1000);
  EXPECT_EQ(endless.status, FileRead::Status::Failed);
  EXPECT_EQ(endless.error.text, "file is larger than 1000 bytes");

  fs::create_directory(dir_ / "dir");
  FileRead directory = read_named_file(dir_ / "dir", 10);
  EXPECT_EQ(directory.status, FileRead::Status::Failed);
  EXPECT_EQ(directory.error.code, EISDIR);

  write_file(dir_ / "a.txt", "hello");
  FileRead regular = read_named_file(dir_ / "a.txt", 5);
  ASSERT_TRUE(regular.ok()) << regular.error.text;
  EXPECT_EQ(regular.content, "hello");
  EXPECT_EQ(read_named_file(dir_ / "a.txt", 4).error.text, "file is larger than 4 bytes");
  EXPECT_EQ(read_named_file(dir_ / "missing", 4).status, FileRead::Status::Missing);
  write_file(dir_ / "bad", "a\xff");
  EXPECT_EQ(read_named_text(dir_ / "bad", 10).error.text, "stream did not contain valid UTF-8");
}

// A writer that comes, writes and leaves before the read waits for it: its
// bytes are read, and the read does not wait for another writer.
TEST_F(FileReadTest, AFifoWriterThatAlreadyLeftIsRead) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reader's end is open before the writer comes, as it is while the
  // read looks at the file's type.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "B=2\n", 4), 4);
  ::close(writer);
  FileRead piped = read_named_text(fifo, kMaxStateFileBytes);
  ::close(reader);
  ASSERT_TRUE(piped.ok()) << piped.error.text;
  EXPECT_EQ(piped.content, "B=2\n");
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
