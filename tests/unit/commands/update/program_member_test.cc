/*
 * Tests extract_program, which reads a gzipped tar from a descriptor, writes the content of one
 * named member to an output descriptor, and reports whether that member was found as a regular
 * file. The archives are built in memory with RawTar and gzip. The extract helper removes the
 * output file when nothing was found or the call failed.
 */
#include "commands/update/program_member.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "platform/unique_fd.h"
#include "support/raw_tar.h"
#include "support/temp_dir.h"

namespace brv::commands::update {
namespace {

namespace fs = std::filesystem;
using testing::RawTar;
using testing::TempDir;

// Also matched when written with a leading "./", as WritesOnlyTheMember shows.
constexpr const char* kMember = "brv-x/brv";

// Extracts into the file "out", which exists only when the member was found.
Result<bool> extract(const TempDir& tmp, const std::string& archive_bytes) {
  testing::write_file(tmp / "a.tar.gz", archive_bytes);
  platform::UniqueFd archive(::open((tmp / "a.tar.gz").c_str(), O_RDONLY | O_CLOEXEC));
  ::lseek(archive.get(), 0, SEEK_END);  // read from the start whatever the position
  // O_EXCL needs "out" to be absent. Removing it after a miss is what lets OnlyARegularFileCounts
  // call extract twice in the same directory.
  platform::UniqueFd out(::open((tmp / "out").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  Result<bool> found = extract_program(archive.get(), kMember, out.get());
  if (!found || !*found) std::filesystem::remove(tmp / "out");
  return found;
}

// Neither the path that climbs out of the directory nor the member's sibling is written anywhere;
// only the member's content reaches "out".
TEST(ExtractProgramTest, WritesOnlyTheMember) {
  TempDir tmp;
  auto found = extract(tmp, testing::gzip(RawTar()
                                              .file("../escape", "x")
                                              .file("brv-x/other", "y")
                                              .file(std::string("./") + kMember, "program")
                                              .bytes()));
  ASSERT_TRUE(found.ok()) << found.error().message();
  EXPECT_TRUE(*found);
  EXPECT_EQ(testing::read_file(tmp / "out"), "program");
  EXPECT_FALSE(fs::exists(tmp.path().parent_path() / "escape"));
  EXPECT_FALSE(fs::exists(tmp / "brv-x"));
}

TEST(ExtractProgramTest, OnlyARegularFileCounts) {
  TempDir tmp;
  // A symlink with the member's name is not found, which is a false result rather than an error.
  auto linked = extract(tmp, testing::gzip(RawTar().symlink(kMember, "/bin/sh").bytes()));
  ASSERT_TRUE(linked.ok());
  EXPECT_FALSE(*linked);
  EXPECT_FALSE(fs::exists(tmp / "out"));
  // A directory entry with the member's name, written with a trailing slash, also counts as not
  // found.
  auto dir = extract(tmp, testing::gzip(RawTar().dir(std::string(kMember) + "/").bytes()));
  ASSERT_TRUE(dir.ok());
  EXPECT_FALSE(*dir);
}

TEST(ExtractProgramTest, ABrokenArchiveFails) {
  TempDir tmp;
  // Input that is not gzip fails with exit code 1, and extract removes "out".
  auto broken = extract(tmp, "not gzip at all");
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().message(), "Failed to extract archive");
  EXPECT_EQ(error::exit_code(broken.error()), 1);
}

}  // namespace
}  // namespace brv::commands::update
