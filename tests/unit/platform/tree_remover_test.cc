#include "platform/tree_remover.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/unique_fd.h"
#include "support/temp_dir.h"

namespace brv::platform {
namespace {

namespace fs = std::filesystem;

// The name of every level: 300 of them make a path longer than any the
// system accepts.
constexpr const char* kTreeLevelName = "one-level-of-tree";

// Makes `top` holding `depth` directories one inside the other and, at
// the bottom, what makes a removal hard: a file, links to a file and to a
// directory outside the tree, and a directory its owner may not write or
// search holding a file. Built through descriptors, so that a tree deeper
// than any path may be made. False when something could not be made.
bool make_deep_tree(const fs::path& top, int depth, const fs::path& outside) {
  if (::mkdir(top.c_str(), 0755) != 0) return false;
  UniqueFd dir(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (int level = 0; level < depth && dir.valid(); ++level) {
    if (::mkdirat(dir.get(), kTreeLevelName, 0755) != 0) return false;
    dir = UniqueFd(::openat(dir.get(), kTreeLevelName, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  if (!dir.valid()) return false;
  const UniqueFd file(::openat(dir.get(), "f", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  bool made = file.valid() && ::write(file.get(), "x", 1) == 1;
  made = made && ::symlinkat((outside / "kept.txt").c_str(), dir.get(), "file-link") == 0;
  made = made && ::symlinkat(outside.c_str(), dir.get(), "dir-link") == 0;
  made = made && ::mkdirat(dir.get(), "locked", 0755) == 0;
  const UniqueFd inside(::openat(dir.get(), "locked/inside", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  made = made && inside.valid() && ::fchmodat(dir.get(), "locked", 0500, 0) == 0;
  return made;
}

TEST(TreeRemoverTest, RemovesATreeOfAnyDepthAndOnlyTheLinksLeadingOut) {
  static_assert((std::char_traits<char>::length(kTreeLevelName) + 1) * 300 > PATH_MAX);
  for (int depth : {0, 1, 80, 300}) {
    SCOPED_TRACE(depth);
    testing::TempDir dir;
    const fs::path outside = dir.path() / "outside";
    testing::write_file(outside / "kept.txt", "kept");
    testing::write_file(outside / "sub" / "also.txt", "also");
    const fs::path top = dir.path() / "tree";
    ASSERT_TRUE(make_deep_tree(top, depth, outside));

    EXPECT_TRUE(remove_directory_tree(top.c_str()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(top)));
    EXPECT_EQ(testing::read_file(outside / "kept.txt"), "kept");
    EXPECT_EQ(testing::read_file(outside / "sub" / "also.txt"), "also");
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) entries += entry.path().filename() != "outside";
    EXPECT_EQ(entries, 0u);
  }
}

TEST(TreeRemoverTest, ALinkOrAFileGivenAsTheTreeIsUnlinkedItself) {
  testing::TempDir dir;
  testing::write_file(dir.path() / "target" / "kept.txt", "kept");
  fs::create_directory_symlink(dir.path() / "target", dir.path() / "link");
  testing::write_file(dir.path() / "file", "x");

  EXPECT_TRUE(remove_directory_tree((dir.path() / "link").c_str()));
  EXPECT_TRUE(remove_directory_tree((dir.path() / "file").c_str()));
  EXPECT_TRUE(remove_directory_tree((dir.path() / "missing").c_str()));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "link")));
  EXPECT_FALSE(fs::exists(dir.path() / "file"));
  EXPECT_EQ(testing::read_file(dir.path() / "target" / "kept.txt"), "kept");
}

}  // namespace
}  // namespace brv::platform
