/*
 * Tests create_anonymous_file. Given a directory, it yields an open descriptor to a regular file
 * with no links, no group or other permissions, and no entry left in the directory, and data
 * written to it reads back. A missing directory reports the system's ENOENT in error.code.
 */
#include "platform/anonymous_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "support/temp_dir.h"

namespace brv::platform {
namespace {

namespace fs = std::filesystem;

TEST(AnonymousFileTest, ANamelessPrivateFileThatTakesData) {
  brv::testing::TempDir dir;
  AnonymousFile file = create_anonymous_file(dir.path());
  ASSERT_TRUE(file.ok()) << file.error.text;
  EXPECT_TRUE(fs::is_empty(dir.path()));
  struct stat st {};
  ASSERT_EQ(::fstat(file.fd.get(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // Masks the group and other permission bits, all of which must be clear.
  EXPECT_EQ(st.st_mode & 0077, 0u);
  // A link count of zero means no directory entry names the file.
  EXPECT_EQ(st.st_nlink, 0u);
  ASSERT_TRUE(write_all(file.fd.get(), "data").ok());
  EXPECT_EQ(brv::testing::read_descriptor(file.fd.get()), "data");
}

TEST(AnonymousFileTest, AMissingDirectoryIsTheSystemsError) {
  brv::testing::TempDir dir;
  AnonymousFile file = create_anonymous_file(dir.path() / "missing");
  EXPECT_FALSE(file.ok());
  EXPECT_EQ(file.error.code, ENOENT);
}

}  // namespace
}  // namespace brv::platform
