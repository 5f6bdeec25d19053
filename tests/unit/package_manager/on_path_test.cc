/*
 * Tests package_manager_on_path, which looks up a kind's program name in the entries of the PATH
 * variable of a config::MapEnv, resolving relative entries against a given directory. Also tests
 * default_package_manager_kind, which is expected to give Pnpm when a pnpm program is found that
 * way and Npm otherwise. program writes a small script with a chosen mode, and with_path builds an
 * environment holding only PATH. The cases cover several colon-separated entries, a missing PATH,
 * directories, files that are not executable, and links whose targets exist or do not.
 */
#include "package_manager/on_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace brv::package_manager {
namespace {

namespace fs = std::filesystem;
using brv::testing::TempDir;

// The default 0755 makes the file executable. 0644 gives a regular file without execute bits. The
// chmod result is not checked.
void program(const fs::path& path, mode_t mode = 0755) {
  brv::testing::write_file(path, "#!/bin/sh\n");
  ::chmod(path.c_str(), mode);
}

// PATH is the only variable set, so no other variable can affect the lookup.
config::MapEnv with_path(const std::string& value) {
  config::MapEnv env;
  env.set("PATH", value);
  return env;
}

TEST(PackageManagerOnPathTest, FindsAnExecutableFileInAPathDirectory) {
  TempDir dir;
  program(dir / "bin/pnpm");
  const std::string bin = (dir / "bin").string();
  EXPECT_TRUE(package_manager_on_path(PackageManagerKind::Pnpm, dir.path(), with_path(bin)));
  EXPECT_FALSE(package_manager_on_path(PackageManagerKind::Npm, dir.path(), with_path(bin)));
  // An entry naming a missing directory is skipped, and the search goes on to the next entry.
  EXPECT_TRUE(package_manager_on_path(PackageManagerKind::Pnpm, dir.path(), with_path("/nonexistent:" + bin)));
  // With no PATH variable at all, nothing is found.
  EXPECT_FALSE(package_manager_on_path(PackageManagerKind::Pnpm, dir.path(), config::MapEnv{}));
  EXPECT_FALSE(package_manager_on_path(PackageManagerKind::Pnpm, dir.path(), with_path("")));
}

// Links are followed: a link to an executable counts, but a dangling link does not. A directory or
// a non-executable file never counts.
TEST(PackageManagerOnPathTest, OnlyExecutableRegularFilesCount) {
  TempDir dir;
  fs::create_directories(dir / "dirs/pnpm");
  program(dir / "plain/pnpm", 0644);
  program(dir / "real/npm-program");
  fs::create_directories(dir / "links");
  fs::create_symlink(dir / "real/npm-program", dir / "links/npm");
  fs::create_symlink(dir / "missing", dir / "links/pnpm");
  const std::string dirs = (dir / "dirs").string(), plain = (dir / "plain").string(), links = (dir / "links").string();

  EXPECT_FALSE(package_manager_on_path(PackageManagerKind::Pnpm, dir.path(), with_path(dirs)));
  EXPECT_FALSE(package_manager_on_path(PackageManagerKind::Pnpm, dir.path(), with_path(plain)));
  // The name looked up is the link's own name, npm, not its target's name, npm-program.
  EXPECT_TRUE(package_manager_on_path(PackageManagerKind::Npm, dir.path(), with_path(links)));
  EXPECT_FALSE(package_manager_on_path(PackageManagerKind::Pnpm, dir.path(), with_path(links)));
}

// Relative entries are resolved against the directory argument, not the process's working
// directory.
TEST(PackageManagerOnPathTest, RelativeEntriesAreTakenFromTheGivenDirectory) {
  TempDir dir;
  program(dir / "project/tools/pnpm");
  program(dir / "project/npm");
  const fs::path project = dir / "project";
  EXPECT_TRUE(package_manager_on_path(PackageManagerKind::Pnpm, project, with_path("tools")));
  EXPECT_FALSE(package_manager_on_path(PackageManagerKind::Pnpm, dir.path(), with_path("tools")));
  // An empty entry stands for the given directory.
  EXPECT_TRUE(package_manager_on_path(PackageManagerKind::Npm, project, with_path("/nonexistent:")));
  // Leading empty entries before "/nonexistent" also stand for the given directory.
  EXPECT_TRUE(package_manager_on_path(PackageManagerKind::Npm, project, with_path("::/nonexistent")));
  EXPECT_FALSE(package_manager_on_path(PackageManagerKind::Npm, dir.path(), with_path("/nonexistent:")));
  // The directory need not exist.
  EXPECT_FALSE(package_manager_on_path(PackageManagerKind::Npm, dir / "missing", with_path("")));
}

TEST(PackageManagerOnPathTest, DefaultKindIsPnpmOnlyWhenPnpmIsOnPath) {
  TempDir dir;
  program(dir / "a/pnpm");
  program(dir / "b/npm");
  EXPECT_EQ(default_package_manager_kind(dir.path(), with_path((dir / "a").string())), PackageManagerKind::Pnpm);
  EXPECT_EQ(default_package_manager_kind(dir.path(), with_path((dir / "b").string())), PackageManagerKind::Npm);
  EXPECT_EQ(default_package_manager_kind(dir.path(), config::MapEnv{}), PackageManagerKind::Npm);
}

}  // namespace
}  // namespace brv::package_manager
