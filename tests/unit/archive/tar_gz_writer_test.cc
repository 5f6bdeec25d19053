/*
 * Tests TarGzWriter, which writes tar entries through a gzip compressor into a ByteSink. A writer
 * is opened over a sink, entries are added through tar(), and finish ends the stream. The tests
 * read the output back with read_tar_gz or gunzip. They check metadata round trips, the block
 * layout of the stream's end, reading exactly the declared size of a file, sink failures reported
 * from finish or from add_file, and a dropped writer that adds no further output.
 */
#include "archive/tar_gz_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>

#include "unit/commands/shared/deploy/deploy_test_util.h"

namespace brv::archive {
namespace {

namespace deploy_test = commands::shared::deploy::test;

namespace fs = std::filesystem;

using deploy_test::read_tar_gz;

// A sink that takes `budget` bytes and fails after that.
class FailingSink final : public platform::ByteSink {
public:
  // A write larger than what is left of the budget fails as a whole and uses none of it.
  explicit FailingSink(std::size_t budget) : budget_(budget) {}
  IoStatus write(std::string_view bytes) override {
    if (bytes.size() > budget_) return error::ErrorSource::make("disk full");
    budget_ -= bytes.size();
    return {};
  }

private:
  std::size_t budget_;
};

// A file descriptor reading `content` through a pipe.
int pipe_with(const std::string& content) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  EXPECT_EQ(::write(fds[1], content.data(), content.size()), static_cast<ssize_t>(content.size()));
  ::close(fds[1]);
  return fds[0];
}

TEST(TarGzWriterTest, EntriesRoundTripWithTheirMetadata) {
  platform::StringSink sink;
  auto writer = TarGzWriter::open(sink);
  ASSERT_TRUE(writer);
  const std::string long_name = std::string(150, 'n') + "/" + std::string(120, 'f') + ".js";
  const int fd = pipe_with("hello");
  // A directory, a 5-byte file, an empty file with a long name, and a symlink.
  EXPECT_TRUE(writer->tar().add_directory("dir", {0755, 1700000000}));
  EXPECT_TRUE(writer->tar().add_file("dir/a.txt", {0444, 1600000000}, 5, fd));
  ::close(fd);
  const int empty = pipe_with("");
  EXPECT_TRUE(writer->tar().add_file(long_name, {0644, 0}, 0, empty));
  ::close(empty);
  EXPECT_TRUE(writer->tar().add_symlink("node_modules/a", ".store/a/node_modules/a"));
  ASSERT_TRUE(writer->finish());

  // The first two bytes are the gzip magic.
  EXPECT_EQ(sink.bytes().substr(0, 2), "\x1f\x8b");  // gzip
  const auto entries = read_tar_gz(sink.bytes());
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].name, "dir/");
  EXPECT_EQ(entries[0].type, 'd');
  EXPECT_EQ(entries[0].mode, 0755u);
  EXPECT_EQ(entries[0].mtime, 1700000000);
  EXPECT_EQ(entries[1].name, "dir/a.txt");
  EXPECT_EQ(entries[1].type, 'f');
  EXPECT_EQ(entries[1].mode, 0444u);
  EXPECT_EQ(entries[1].content, "hello");
  // Owner ids come back as 0 and the owner name as empty. The directory name gains a trailing "/".
  // The symlink gets mode 0777 and mtime 0.
  EXPECT_EQ(entries[1].uid, 0);
  EXPECT_EQ(entries[1].gid, 0);
  EXPECT_EQ(entries[1].uname, "");
  EXPECT_EQ(entries[2].name, long_name);
  EXPECT_EQ(entries[2].size, 0);
  EXPECT_EQ(entries[3].name, "node_modules/a");
  EXPECT_EQ(entries[3].type, 'l');
  EXPECT_EQ(entries[3].mode, 0777u);
  EXPECT_EQ(entries[3].link_target, ".store/a/node_modules/a");
  EXPECT_EQ(entries[3].mtime, 0);
}

TEST(TarGzWriterTest, TarStreamEndsWithTwoZeroBlocksAndNoPadding) {
  platform::StringSink sink;
  auto writer = TarGzWriter::open(sink);
  ASSERT_TRUE(writer);
  const int fd = pipe_with("abc");
  EXPECT_TRUE(writer->tar().add_file("a", {0644, 0}, 3, fd));
  ::close(fd);
  ASSERT_TRUE(writer->finish());
  const std::string tar = deploy_test::gunzip(sink.bytes());
  // One header block, one data block, two zero blocks.
  ASSERT_EQ(tar.size(), 4u * 512u);
  EXPECT_EQ(tar.substr(2 * 512), std::string(1024, '\0'));
  // At offset 257 the magic is GNU tar's "ustar  \0", not POSIX's "ustar\0".
  EXPECT_EQ(tar.substr(257, 8), std::string("ustar  \0", 8));  // GNU magic
}

TEST(TarGzWriterTest, AFileThatEndsTooSoonFails) {
  platform::StringSink sink;
  auto writer = TarGzWriter::open(sink);
  ASSERT_TRUE(writer);
  const int fd = pipe_with("ab");
  // The file declares 3 bytes but the pipe ends after 2.
  IoStatus added = writer->tar().add_file("a", {0644, 0}, 3, fd);
  ::close(fd);
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error()->text(), "file changed size while it was being archived");
}

TEST(TarGzWriterTest, OnlyTheDeclaredSizeIsRead) {
  platform::StringSink sink;
  auto writer = TarGzWriter::open(sink);
  ASSERT_TRUE(writer);
  const int fd = pipe_with("abcdef");
  // The pipe holds 6 bytes; only the declared 3 are read.
  EXPECT_TRUE(writer->tar().add_file("a", {0644, 0}, 3, fd));
  ::close(fd);
  ASSERT_TRUE(writer->finish());
  const auto entries = read_tar_gz(sink.bytes());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].content, "abc");
}

TEST(TarGzWriterTest, SinkFailuresAreReported) {
  // Past the gzip header, small entries stay inside the compressor until
  // the gzip stream ends.
  FailingSink late(10);
  auto writer = TarGzWriter::open(late);
  ASSERT_TRUE(writer);
  EXPECT_TRUE(writer->tar().add_directory("d", {0755, 0}));
  Status finished = writer->finish();
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().message(), "Failed to finish gzip compression");
  ASSERT_NE(finished.error().source(), nullptr);
  EXPECT_EQ(finished.error().source()->text(), "disk full");

  // Large content reaches the sink while the entry is written.
  FailingSink early(100);
  auto big_writer = TarGzWriter::open(early);  // fails within the first entry
  ASSERT_TRUE(big_writer);
  deploy_test::Project p;
  std::string noise;
  // 300,000 random bytes from a fixed seed compress poorly. The compressor must write to the sink
  // while add_file runs, so the 100-byte budget fails there.
  std::mt19937 random(42);  // incompressible content
  for (int i = 0; i < 300000; ++i) noise.push_back(static_cast<char>(random() & 0xff));
  p.file("big", noise);
  const int fd = ::open((p.dir() / "big").c_str(), O_RDONLY);
  IoStatus added = big_writer->tar().add_file("big", {0644, 0}, noise.size(), fd);
  ::close(fd);
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error()->text(), "disk full");
}

// Destroying a writer without finish writes nothing more to the sink.
TEST(TarGzWriterTest, DroppingAnUnfinishedWriterWritesNothingMore) {
  platform::StringSink sink;
  std::size_t written = 0;
  {
    auto writer = TarGzWriter::open(sink);
    ASSERT_TRUE(writer);
    EXPECT_TRUE(writer->tar().add_directory("d", {0755, 0}));
    written = sink.bytes().size();
  }
  EXPECT_EQ(sink.bytes().size(), written);
}

}  // namespace
}  // namespace brv::archive
