/*
 * Checks the recursive walk behind source discovery in its two modes. walk_project_files appends
 * to a caller's vector the paths under a directory, named relative to a separate root. Source mode
 * applies the exclusion rules and records links by name without following them. Plain mode follows
 * links, keeps names such as .env and workers.json, and stops at links that lead back into the
 * current path. walk_source_files runs the source-mode walk over a project and returns its list.
 */
#include "source_tree/project_walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "unit/commands/shared/deploy/deploy_test_util.h"

namespace brv::source_tree {
namespace {

namespace fs = std::filesystem;

using commands::shared::deploy::test::Project;
using commands::shared::deploy::test::sorted;

// Collects a walk's entries; if the walk errors it fails the test but still returns whatever was
// gathered.
std::vector<std::string> walk(const fs::path& root, const fs::path& dir, bool source_mode) {
  std::vector<std::string> entries;
  Status status = walk_project_files(root, dir, entries, source_mode);
  EXPECT_TRUE(status) << (status ? "" : status.error().message());
  return entries;
}

// A tree with one file per ignore rule of a source walk.
void make_ignore_tree(const Project& p) {
  // Each rule is matched at any depth, and near misses sit beside the excluded names: .envrc,
  // env.txt, my-workers.json, node_modules_cache and a plain file named dist must all survive.
  p.files({"package.json", ".env", ".env.local", ".env.example", "config/.env", ".envrc", "env.txt", "workers.json",
           "workers.staging.json", "sub/workers.json", "my-workers.json", "src/dist/out.js", "dist", "lib/app.js",
           "lib/node_modules/x/index.js", "node_modules/y/index.js", "tools/predist/run.js", ".github/workflows/ci.yml",
           ".vscode/settings.json", ".npmrc", ".gitignore", "src/.gitignore", "node_modules_cache/a.js",
           "build/dist/x.js"});
}

TEST(ProjectWalkTest, SourceModeSkipsExcludedPathsAndDirectories) {
  Project p;
  make_ignore_tree(p);
  auto walked = walk_source_files(p.dir());
  ASSERT_TRUE(walked);
  // Everything else in the tree, including nested .env files, workers json files and node_modules
  // directories, is left out.
  EXPECT_EQ(sorted(*walked), sorted({"package.json", ".envrc", "env.txt", "my-workers.json", "dist", "lib/app.js",
                                     ".npmrc", ".gitignore", "src/.gitignore", "node_modules_cache/a.js"}));
}

TEST(ProjectWalkTest, SourceModeAppendsLinksWithoutFollowingThem) {
  Project p;
  p.files({"lib/a.js", "real.js"});
  p.link("shared", "lib");
  p.link("alias.js", "real.js");
  p.link("dangling", "missing");
  p.link(".env-link", ".env");  // a link's own name is what the rules test
  auto walked = walk_source_files(p.dir());
  ASSERT_TRUE(walked);
  // Each link appears under its own name, even the dangling one, and nothing under shared is
  // listed because the link is not followed.
  EXPECT_EQ(sorted(*walked), sorted({"lib/a.js", "real.js", "shared", "alias.js", "dangling", ".env-link"}));
}

TEST(ProjectWalkTest, PlainModeFollowsLinksAndKeepsExcludedNames) {
  Project p;
  p.files({"index.js", ".env", "assets/app.js", "assets/.cache/c.js", "node_modules/m.js", "workers.json"});
  p.directory("elsewhere");
  p.file("elsewhere/far.js");
  p.link("linked", "elsewhere");
  p.link("alias.js", "index.js");
  // One directory reached under two names is walked under both, so far.js appears twice;
  // node_modules and .cache directories are still dropped in this mode.
  EXPECT_EQ(sorted(walk(p.dir(), p.dir(), false)), sorted({"index.js", ".env", "assets/app.js", "workers.json",
                                                            "elsewhere/far.js", "linked/far.js", "alias.js"}));
}

TEST(ProjectWalkTest, PlainModeNamesPathsRelativeToTheRoot) {
  Project p;
  p.files({"dist/index.js", "dist/assets/app.js"});
  // Entries are named relative to root, not to the walked directory: walking dist/assets from the
  // project root gives dist/assets/app.js.
  EXPECT_EQ(sorted(walk(p.dir() / "dist", p.dir() / "dist", false)), sorted({"index.js", "assets/app.js"}));
  EXPECT_EQ(sorted(walk(p.dir(), p.dir() / "dist" / "assets", false)), sorted({"dist/assets/app.js"}));
}

TEST(ProjectWalkTest, PlainModeEndsLinkCycles) {
  Project p;
  p.files({"a/file.js"});
  p.link("a/up", "..");       // back to the root
  p.link("a/self", ".");      // to itself
  p.link("a/again", "../a");  // to its own directory by another name
  // Each link leads back into a directory on the current path and is skipped, so a/file.js appears
  // once instead of repeating without end.
  EXPECT_EQ(sorted(walk(p.dir(), p.dir(), false)), sorted({"a/file.js"}));
}

TEST(ProjectWalkTest, Failures) {
  Project p;
  p.file("not-a-dir", "x");
  std::vector<std::string> entries;
  // A regular file given as the directory fails with an Io error that carries the OS cause.
  Status status = walk_project_files(p.dir(), p.dir() / "not-a-dir", entries, false);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "Failed to read directory " + (p.dir() / "not-a-dir").string());
  EXPECT_EQ(status.error().kind(), CliError::Kind::Io);
  ASSERT_NE(status.error().source(), nullptr);

  status = walk_project_files(p.dir(), p.dir() / "missing", entries, true);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "Failed to read directory " + (p.dir() / "missing").string());

  // Following a dangling link fails in plain mode only.
  p.link("sub/dangling", "../nowhere");
  // The same entries vector is reused across these calls; only the returned status is checked.
  status = walk_project_files(p.dir(), p.dir(), entries, false);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "Failed to inspect " + (p.dir() / "sub/dangling").string());
  // Source mode records the dangling link by name without inspecting its target, so the same tree
  // walks without error.
  EXPECT_TRUE(walk_project_files(p.dir(), p.dir(), entries, true));
}

TEST(ProjectWalkTest, EveryDirectoryIsWalkedInByteOrderOfItsNames) {
  // Created in reverse order, which is the listing order of some file systems.
  const std::vector<std::string> tree = {"package.json", "index.js",    ".envrc", ".npmrc", "dist", "my-workers.json",
                                         "node_modules_cache/x.js", "src/b.js", "src/B.js", "src/a/z.js", "src/a.js",
                                         "src/\xc3\xa9.js"};
  Project p;
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) p.file(*it);
  const std::vector<std::string> in_byte_order = {".envrc", ".npmrc", "dist", "index.js", "my-workers.json",
                                                  "node_modules_cache/x.js", "package.json", "src/B.js",
                                                  "src/a/z.js", "src/a.js", "src/b.js", "src/\xc3\xa9.js"};
  auto walked = walk_source_files(p.dir());
  ASSERT_TRUE(walked);
  // Compared unsorted, so order matters; sorting is per directory: in src the directory a sorts
  // before a.js, so src/a/z.js comes first, though whole paths would put src/a.js first since '.'
  // sorts below '/'. Upper case sorts before lower case, and the non-ASCII name comes last.
  EXPECT_EQ(*walked, in_byte_order);
  EXPECT_EQ(walk(p.dir(), p.dir(), false), in_byte_order);
}

TEST(ProjectWalkTest, NamesAreDecodedLeniently) {
  Project p;
  p.file("caf\xc3\xa9.js");
  p.file("bad\xff.js");
  auto walked = walk_source_files(p.dir());
  ASSERT_TRUE(walked);
  // The invalid byte becomes a three-byte replacement sequence instead of failing the walk, while
  // valid UTF-8 stays unchanged.
  EXPECT_EQ(sorted(*walked), sorted({"caf\xc3\xa9.js", "bad\xef\xbf\xbd.js"}));
}

}  // namespace
}  // namespace brv::source_tree
