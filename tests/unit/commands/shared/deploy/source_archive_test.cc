/*
 * Tests the writing of deploy source archives. write_source_archive streams a gzip-compressed tar
 * of the given project-relative entries into a sink, and build_source_archive writes the same
 * archive into a file in a chosen directory. Each test builds a Project tree on disk, writes the
 * archive, reads it back with read_tar_gz and checks names, order, types, modes, times, owners and
 * content, or checks the error's kind, message and source. walked_archive joins the project walk
 * to the writer, so the same tree created in two orders, and on tmpfs when it is writable, can be
 * compared byte for byte.
 */
#include "commands/shared/deploy/source_archive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "deploy_test_util.h"
#include "source_tree/project_walk.h"

namespace brv::commands::shared::deploy {
namespace {

namespace fs = std::filesystem;

using test::Project;
using test::read_tar_gz;

// Sets both access and modification time to `seconds` with zero nanoseconds; AT_SYMLINK_NOFOLLOW
// dates a link itself rather than what it leads to. The ASSERT returns only from this helper, not
// from the calling test.
void set_mtime(const fs::path& path, std::int64_t seconds) {
  const struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// A failed write is recorded as a non-fatal failure and whatever bytes the sink holds are still
// parsed, so the caller's size check reports the failure as well.
std::vector<test::ReadEntry> archive_of(const Project& p, const std::vector<std::string>& entries) {
  platform::StringSink sink;
  Status status = write_source_archive(p.dir(), entries, sink);
  EXPECT_TRUE(status) << (status ? "" : status.error().message());
  return read_tar_gz(sink.bytes());
}

// The expected modes show that run.sh's 0755 comes out as 0644, while the 0444 file and the 0555
// directory keep their modes, and every entry is owned by uid and gid 0.
TEST(SourceArchiveTest, EntriesKeepTheirNamesOrderModesAndContent) {
  Project p;
  p.file("package.json", "{}");
  p.file("src/index.js", "console.log(1)");
  p.file("src/run.sh", "#!/bin/sh");
  ::chmod((p.dir() / "src/run.sh").c_str(), 0755);  // no executable bit is kept
  p.file("readonly.txt", "ro");
  ::chmod((p.dir() / "readonly.txt").c_str(), 0444);
  p.directory("locked");
  p.file("locked/in.txt", "in");
  set_mtime(p.dir() / "src/index.js", 1700000001);
  set_mtime(p.dir() / "locked", 1600000000);
  ::chmod((p.dir() / "locked").c_str(), 0555);

  // The list is deliberately unsorted to show the archive keeps the given order; the chmod back to
  // 0755 lets the temporary directory's cleanup remove locked/in.txt, which a directory without
  // write permission would block.
  const auto entries =
      archive_of(p, {"src/index.js", "package.json", "src/run.sh", "readonly.txt", "locked", "locked/in.txt"});
  ::chmod((p.dir() / "locked").c_str(), 0755);
  ASSERT_EQ(entries.size(), 6u);
  // A directory entry gets a trailing slash ("locked/"), while files keep their names as given.
  EXPECT_EQ(test::names_of(entries), (std::vector<std::string>{"src/index.js", "package.json", "src/run.sh",
                                                               "readonly.txt", "locked/", "locked/in.txt"}));
  EXPECT_EQ(entries[0].content, "console.log(1)");
  EXPECT_EQ(entries[0].mtime, 1700000001);
  EXPECT_EQ(entries[0].mode, 0644u);
  // 14 is the length of "console.log(1)".
  EXPECT_EQ(entries[0].size, 14);
  EXPECT_EQ(entries[2].mode, 0644u);
  EXPECT_EQ(entries[3].mode, 0444u);
  EXPECT_EQ(entries[4].type, 'd');
  EXPECT_EQ(entries[4].mode, 0555u);
  EXPECT_EQ(entries[4].mtime, 1600000000);
  EXPECT_EQ(entries[4].size, 0);
  for (const auto& e : entries) {
    EXPECT_EQ(e.uid, 0) << e.name;
    EXPECT_EQ(e.gid, 0) << e.name;
  }
}

// Links are followed: alias.js is stored as a regular file with the target's content and mtime,
// shared as the directory "shared/", and shared/real.js is read through the link.
TEST(SourceArchiveTest, LinksAreStoredAsWhatTheyLeadTo) {
  Project p;
  p.file("lib/real.js", "real content");
  set_mtime(p.dir() / "lib/real.js", 1500000000);
  p.link("alias.js", "lib/real.js");
  p.link("shared", "lib");
  const auto entries = archive_of(p, {"alias.js", "shared", "shared/real.js"});
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "alias.js");
  EXPECT_EQ(entries[0].type, 'f');
  EXPECT_EQ(entries[0].content, "real content");
  EXPECT_EQ(entries[0].mtime, 1500000000);
  EXPECT_EQ(entries[1].name, "shared/");
  EXPECT_EQ(entries[1].type, 'd');
  EXPECT_EQ(entries[2].name, "shared/real.js");
  EXPECT_EQ(entries[2].content, "real content");
}

TEST(SourceArchiveTest, LongAndNonAsciiNamesAreStoredAsTheyAre) {
  Project p;
  // 90 + 1 + 90 + 3 = 184 bytes, more than the 100-byte name field of a tar header holds on its
  // own.
  const std::string long_name = std::string(90, 'd') + "/" + std::string(90, 'f') + ".js";
  const std::string utf8_name = "caf\xc3\xa9/\xe6\x97\xa5\xe6\x9c\xac.js";
  p.file(long_name, "deep");
  p.file(utf8_name, "utf8");
  const auto entries = archive_of(p, {long_name, utf8_name});
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, long_name);
  EXPECT_EQ(entries[0].content, "deep");
  EXPECT_EQ(entries[1].name, utf8_name);
  EXPECT_EQ(entries[1].content, "utf8");
}

// A FIFO is refused: the error is Io, names the entry, and carries a source error with the reason.
TEST(SourceArchiveTest, OnlyFilesAndDirectoriesAreRead) {
  Project p;
  ASSERT_EQ(::mkfifo((p.dir() / "pipe").c_str(), 0644), 0);
  platform::StringSink sink;
  Status status = write_source_archive(p.dir(), {"pipe"}, sink);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().kind(), CliError::Kind::Io);
  EXPECT_EQ(status.error().message(), "Failed to add pipe to archive");
  ASSERT_NE(status.error().source(), nullptr);
  EXPECT_EQ(status.error().source()->text(), "not a regular file or directory");
}

// Entries are resolved again when written, not trusted from an earlier collection: a link leading
// outside the project is refused with its absolute path, and an entry missing from disk fails to
// resolve. The sink is reused after the first failure.
TEST(SourceArchiveTest, EntriesAreCheckedAgainWhenArchived) {
  Project p;
  brv::testing::write_file(p.outside("secret"), "secret");
  p.link("now-outside", p.outside("secret").string());
  platform::StringSink sink;
  Status status = write_source_archive(p.dir(), {"now-outside"}, sink);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "Source link points outside the project: " + (p.dir() / "now-outside").string());

  status = write_source_archive(p.dir(), {"gone.js"}, sink);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "Failed to resolve source path " + (p.dir() / "gone.js").string());
}

// Points TMPDIR at a directory of the test's own while it lives.
class TempDirOverride {
public:
  // Saves any TMPDIR already set, so the destructor can put it back.
  explicit TempDirOverride(const fs::path& dir) {
    if (const char* old = ::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TempDirOverride() {
    // When TMPDIR was not set before, it is unset rather than left pointing at the override.
    if (old_) {
      ::setenv("TMPDIR", old_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

private:
  // Empty when TMPDIR was unset at construction.
  std::optional<std::string> old_;
};

// The archive of the walked tree `paths`, created in the given order under
// the temporary directory in force, every file and directory dated alike.
std::string walked_archive(const std::vector<std::string>& paths) {
  Project p;
  for (const std::string& path : paths) p.file(path, "content of " + path);
  // Every file and directory below the project gets the same mtime, so two archives of one tree
  // can differ only through listing or creation order.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(p.dir())) set_mtime(entry.path(), 1700000000);
  auto walked = source_tree::walk_source_files(p.dir());
  EXPECT_TRUE(walked);
  // An empty string here is caught by the caller's ASSERT_FALSE(on_disk.empty()) for the first
  // archive.
  if (!walked) return {};
  platform::StringSink sink;
  Status status = write_source_archive(p.dir(), *walked, sink);
  EXPECT_TRUE(status) << (status ? "" : status.error().message());
  return sink.take();
}

// The tree includes a plain file named dist and names that share a prefix with excluded ones
// (.envrc, .npmrc, my-workers.json, node_modules_cache), all of which the expected list shows are
// kept.
TEST(SourceArchiveTest, TheSameTreeGivesTheSameBytesOnAnyFileSystem) {
  std::vector<std::string> tree = {"package.json", "index.js", ".envrc", ".npmrc", "dist", "my-workers.json",
                                   "node_modules_cache/x.js", "src/lib/b.js", "src/lib/a.js", "src/main.js"};
  const std::string on_disk = walked_archive(tree);
  std::reverse(tree.begin(), tree.end());
  // tmpfs lists a directory in another order than the disk's file system.
  std::optional<TempDirOverride> in_memory;
  // Without a writable /dev/shm both archives are made on the same file system and only the
  // creation order differs.
  if (::access("/dev/shm", W_OK) == 0) in_memory.emplace("/dev/shm");
  const std::string elsewhere = walked_archive(tree);
  ASSERT_FALSE(on_disk.empty());
  // Names come out in byte order ('.' before letters), whatever order the files were created in.
  EXPECT_EQ(test::names_of(read_tar_gz(on_disk)),
            (std::vector<std::string>{".envrc", ".npmrc", "dist", "index.js", "my-workers.json",
                                      "node_modules_cache/x.js", "package.json", "src/lib/a.js", "src/lib/b.js",
                                      "src/main.js"}));
  // EXPECT_TRUE on == avoids printing two binary archives when they differ.
  EXPECT_TRUE(on_disk == elsewhere) << "the archives differ";
}

// The archive has no name from the start: nothing is left in the temporary
// directory while it is written, used or after it, whatever ends the process.
TEST(SourceArchiveTest, ArchiveFileIsPrivateAndNamelessInTheTemporaryDirectory) {
  Project p;
  p.file("package.json", "{}");
  const fs::path temp = p.outside("tmp");
  fs::create_directories(temp);
  {
    auto file = build_source_archive(p.dir(), {"package.json"}, temp);
    ASSERT_TRUE(file) << file.error().message();
    // The directory is empty while the archive is open and readable, so the file never had a name
    // there.
    EXPECT_TRUE(fs::is_empty(temp));
    EXPECT_EQ(file->directory(), temp);
    struct stat st {};
    ASSERT_EQ(::fstat(file->fd(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A link count of 0 means no directory entry refers to the open file; 0600 keeps it private to
    // the owner.
    EXPECT_EQ(st.st_nlink, 0u);
    const auto entries = read_tar_gz(brv::testing::read_descriptor(file->fd()));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].content, "{}");

    // After the move the archive stays readable through the new owner's descriptor.
    archive::ArchiveFile moved = std::move(*file);
    EXPECT_EQ(read_tar_gz(brv::testing::read_descriptor(moved.fd())).size(), 1u);
  }
  // With both ArchiveFile objects gone, the directory is still empty.
  EXPECT_TRUE(fs::is_empty(temp));

  // A failed archive leaves nothing behind.
  auto failed = build_source_archive(p.dir(), {"package.json", "missing.js"}, temp);
  // missing.js makes the build fail after package.json, and still nothing is left in temp.
  ASSERT_FALSE(failed);
  EXPECT_TRUE(fs::is_empty(temp));
}

}  // namespace
}  // namespace brv::commands::shared::deploy
