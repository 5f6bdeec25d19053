/*
 * Tests NamedTempFile::create. It makes an empty file with mode 0600 in the given directory, named
 * by a prefix, a varying middle and a suffix, and the file is removed when its owning object is
 * destroyed.
 */
#include "platform/named_temp_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "support/temp_dir.h"

namespace brv::platform {
namespace {

namespace fs = std::filesystem;

TEST(NamedTempFileTest, IsPrivateNamedByThePatternAndGoesWithTheObject) {
  testing::TempDir dir;
  std::set<fs::path> seen;
  {
    NamedTempFile a = NamedTempFile::create(dir.path(), ".tmp", ".md");
    NamedTempFile b = NamedTempFile::create(dir.path(), ".tmp", ".md");
    ASSERT_TRUE(a.ok() && b.ok());
    for (const NamedTempFile* file : {&a, &b}) {
      EXPECT_EQ(file->path().parent_path(), dir.path());
      const std::string name = file->path().filename().string();
      // 13 characters: ".tmp" (4) and ".md" (3) leave 6 for the varying middle, which also keeps
      // the two names apart.
      EXPECT_EQ(name.size(), 13u) << name;
      EXPECT_TRUE(name.starts_with(".tmp") && name.ends_with(".md")) << name;
      struct stat st {};
      ASSERT_EQ(::stat(file->path().c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u);
      EXPECT_EQ(st.st_size, 0);
      seen.insert(file->path());
    }
    EXPECT_EQ(seen.size(), 2u);
    // Moving hands the file over: the moved-from object reports not ok, and the file lasts until
    // moved is destroyed at the end of the block.
    NamedTempFile moved(std::move(a));
    EXPECT_FALSE(a.ok());
    EXPECT_TRUE(fs::exists(moved.path()));
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(NamedTempFileTest, AMissingDirectoryIsAnError) {
  testing::TempDir dir;
  NamedTempFile file = NamedTempFile::create(dir.path() / "missing", ".tmp", ".md");
  EXPECT_FALSE(file.ok());
  EXPECT_EQ(file.error().code, ENOENT);
}

}  // namespace
}  // namespace brv::platform
