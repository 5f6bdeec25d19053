/*
 * Tests that write_production_bundle puts the files of dist at the archive root, then the
 * project's package.json and the dependency directory's lockfiles, then a node_modules tree. With
 * existing false that tree is staged: files only, with links that must stay inside. With existing
 * true the installed tree is copied with its directory entries, and each directory is stored once.
 * bundle_of and bundle_error pack into memory and either read the gzip tar back or return the
 * failure. Later tests cover listing errors, packing into an unnamed temporary file, and how
 * relative_link_target rewrites targets.
 */
#include "commands/workers/deploy/production_bundle.h"

#include <gtest/gtest.h>

#include "commands/workers/deploy/installed_dependencies.h"
#include "commands/workers/deploy/staged_dependencies.h"
#include "unit/commands/shared/deploy/deploy_test_util.h"

namespace brv::commands::workers::deploy {

namespace test = shared::deploy::test;
namespace {

namespace fs = std::filesystem;

using test::Project;
using test::ReadEntry;

// The bundle of `project` with `dependency_dir`, read back; fails the test
// when packing fails.
std::vector<ReadEntry> bundle_of(const fs::path& project, const fs::path& dependency_dir, bool existing) {
  // The archive stays in memory, so the test can read it back without a file.
  platform::StringSink sink;
  Status packed = write_production_bundle(project, dependency_dir, existing, sink);
  // The message is read only on failure, because a successful Status has no error to read.
  EXPECT_TRUE(packed) << (packed ? "" : packed.error().message());
  return packed ? test::read_tar_gz(sink.bytes()) : std::vector<ReadEntry>{};
}

CliError bundle_error(const fs::path& project, const fs::path& dependency_dir, bool existing) {
  platform::StringSink sink;
  Status packed = write_production_bundle(project, dependency_dir, existing, sink);
  EXPECT_FALSE(packed) << "packing was expected to fail";
  // An unexpected success gives a placeholder error, so the caller's checks on kind and message
  // fail visibly.
  return packed ? error::api_error("unexpected success") : packed.error();
}

// The entry named `name` (a directory's name read back ends in "/").
const ReadEntry* find(const std::vector<ReadEntry>& entries, const std::string& name) {
  for (const ReadEntry& e : entries) {
    // A directory read back ends in "/", so a plain name also matches a directory entry; a name
    // that already ends in "/" matches it directly.
    if (e.name == name || (e.type == 'd' && e.name == name + "/")) return &e;
  }
  return nullptr;
}

// Leaves out .cache, node_modules and dist/dist inside dist, and .npmrc and pnpm-workspace.yaml at
// both levels.
TEST(ProductionBundleTest, DistFilesComeFirstWithoutPrefixThenPackageFilesFromTheirDirectories) {
  Project p;
  p.files({"dist/index.js", "dist/assets/app.js", "dist/.env", "dist/.cache/x.js", "dist/node_modules/m/i.js",
           "dist/dist/inner.js", "package.json", "package-lock.json", ".npmrc", "pnpm-workspace.yaml"});
  Project deps;  // the production dependency directory
  deps.files({"package.json", "npm-shrinkwrap.json", "pnpm-lock.yaml", "package-lock.json", ".npmrc"});

  const auto entries = bundle_of(p.dir(), deps.dir(), false);
  const std::vector<std::string> names = test::names_of(entries);
  // Seven names: the three kept dist files, package.json, and three lockfiles.
  ASSERT_EQ(names.size(), 7u) << ::testing::PrintToString(names);
  // The dist files come in no fixed order among themselves, so they are compared sorted; the
  // package files follow in a fixed order.
  EXPECT_EQ(test::sorted({names[0], names[1], names[2]}), test::sorted({"index.js", "assets/app.js", ".env"}));
  EXPECT_EQ(std::vector<std::string>(names.begin() + 3, names.end()),
            (std::vector<std::string>{"package.json", "package-lock.json", "npm-shrinkwrap.json", "pnpm-lock.yaml"}));
  // The project's own package.json; the lockfile of the dependency directory.
  EXPECT_EQ(find(entries, "package.json")->content, "content of package.json");
  EXPECT_EQ(find(entries, "package-lock.json")->content, "content of package-lock.json");
  // The content still shows its path under dist, although it is stored as index.js.
  EXPECT_EQ(find(entries, "index.js")->content, "content of dist/index.js");
}

TEST(ProductionBundleTest, WithoutNodeModulesThereIsNoDependencyTree) {
  Project p;
  p.files({"dist/index.js", "package.json"});
  // With no node_modules in the dependency directory, both the staged and the existing mode add
  // nothing beyond dist and package.json.
  for (bool existing : {false, true}) {
    EXPECT_EQ(test::names_of(bundle_of(p.dir(), p.dir(), existing)),
              (std::vector<std::string>{"index.js", "package.json"}));
  }
}

TEST(ProductionBundleTest, DistThatIsAFileFails) {
  Project p;
  p.file("dist", "not a directory");
  CliError error = bundle_error(p.dir(), p.dir(), false);
  // A dist that cannot be listed is an Io error naming the dist path.
  EXPECT_EQ(error.kind(), CliError::Kind::Io);
  EXPECT_EQ(error.message(), "Failed to read directory " + (p.dir() / "dist").string());
}

TEST(ProductionBundleTest, DistLinkCyclesEnd) {
  Project p;
  p.files({"dist/index.js", "package.json"});
  p.link("dist/up", "..");       // the project: its dist and node_modules are not entered
  p.link("dist/self", ".");      // dist itself, already being walked
  p.link("dist/sub/loop", "../..");
  const auto names = test::sorted(test::names_of(bundle_of(p.dir(), p.dir(), false)));
  // The project reached through up or sub/loop gives only its package.json; self adds nothing, and
  // every cycle ends.
  EXPECT_EQ(names, test::sorted({"index.js", "up/package.json", "sub/loop/package.json", "package.json"}));
}

TEST(ProductionBundleTest, StagedTreeHoldsFilesOnlyAndKeepsLinksInside) {
  Project p;
  p.files({"dist/index.js", "package.json"});
  Project deps;
  deps.files({"node_modules/.pnpm/a@1/node_modules/a/index.js", "node_modules/.pnpm/a@1/node_modules/a/package.json",
              "node_modules/b/lib/b.js"});
  deps.directory("node_modules/empty");
  deps.link("node_modules/a", ".pnpm/a@1/node_modules/a");
  deps.link("node_modules/.bin/b", "../b/lib/b.js");

  // existing is false, so node_modules is walked as a staged tree.
  const auto entries = bundle_of(p.dir(), deps.dir(), false);
  EXPECT_EQ(find(entries, "node_modules/"), nullptr);  // no directory entries at all
  for (const ReadEntry& e : entries) EXPECT_NE(e.type, 'd') << e.name;
  EXPECT_EQ(find(entries, "node_modules/empty/"), nullptr);

  const ReadEntry* bin = find(entries, "node_modules/.bin/b");
  ASSERT_NE(bin, nullptr);
  EXPECT_EQ(bin->type, 'f');  // a link to a file is stored as the file
  EXPECT_EQ(bin->content, "content of node_modules/b/lib/b.js");

  // A link to a directory leads to that directory's place in the bundle,
  // whose files are stored once, under their own path.
  const ReadEntry* a = find(entries, "node_modules/a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->type, 'l');
  EXPECT_EQ(a->link_target, ".pnpm/a@1/node_modules/a");
  // Stored links carry mode 0777 whatever the link's own mode on disk.
  EXPECT_EQ(a->mode, 0777u);
  EXPECT_NE(find(entries, "node_modules/.pnpm/a@1/node_modules/a/index.js"), nullptr);
  // The package's files are not repeated under the link's own name.
  EXPECT_EQ(find(entries, "node_modules/a/index.js"), nullptr);
}

TEST(ProductionBundleTest, StagedLinksThatLeaveTheBundleAreRefused) {
  struct Case {
    std::string target;  // as stored in the link; "OUTSIDE" is replaced by a path beside the tree
    bool absolute;
  };
  // An absolute target is refused even when it points inside the tree, as the third case shows
  // with the same error.
  for (const Case& c : {Case{"../../outside", false}, Case{"OUTSIDE", true}, Case{"INSIDE", true}}) {
    Project p;
    p.files({"dist/index.js", "package.json"});
    Project deps;
    deps.files({"node_modules/real/index.js"});
    brv::testing::write_file(deps.outside("outside/index.js"), "x");
    std::string target = c.target;
    if (target == "OUTSIDE") target = deps.outside("outside").string();
    if (target == "INSIDE") target = (deps.dir() / "node_modules/real").string();  // an absolute target inside
    deps.link("node_modules/x", target);

    CliError error = bundle_error(p.dir(), deps.dir(), false);
    // A link leaving the bundle is the user's error, not an Io error.
    EXPECT_EQ(error.kind(), CliError::Kind::User) << c.target;
    EXPECT_EQ(error.message(),
              "Dependency link " + (deps.dir() / "node_modules/x").string() + " points outside the production bundle.");
    EXPECT_EQ(error.hint(), "Use dependencies that can be installed inside a standalone project.");
  }
}

TEST(ProductionBundleTest, StagedListingErrors) {
  Project deps;
  deps.link("node_modules/dangling", "missing");
  // The root and the boundary are passed as the same node_modules path in both calls.
  auto listed = list_staged_dependencies(deps.dir() / "node_modules", deps.dir() / "node_modules");
  ASSERT_FALSE(listed);
  // A dangling link fails while listing, before any packing.
  EXPECT_EQ(listed.error().message(), "Failed to resolve dependency link " + (deps.dir() / "node_modules/dangling").string());

  auto missing = list_staged_dependencies(deps.dir() / "nothing", deps.dir() / "nothing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "Failed to read directory " + (deps.dir() / "nothing").string());
}

TEST(ProductionBundleTest, ExistingTreeStoresEachDirectoryOnceAndLinksTheRest) {
  Project p;
  p.files({"dist/index.js", "package.json", "pnpm-lock.yaml"});
  p.files({"node_modules/.pnpm/a/node_modules/a/index.js", "node_modules/.pnpm/a/node_modules/a/package.json"});
  p.link("node_modules/a", ".pnpm/a/node_modules/a");
  p.link("node_modules/.pnpm/a/node_modules/a/node_modules/a", "..");  // back to the package itself

  // existing is true, so the installed tree is kept with its directories.
  const auto entries = bundle_of(p.dir(), p.dir(), true);
  const std::vector<std::string> names = test::names_of(entries);
  // node_modules itself comes first, each directory before its entries.
  const auto at = [&](const std::string& name) {
    return std::find(names.begin(), names.end(), name) - names.begin();
  };
  ASSERT_NE(find(entries, "node_modules/"), nullptr);
  EXPECT_EQ(find(entries, "node_modules/")->type, 'd');
  EXPECT_EQ(names[at("node_modules/")], "node_modules/");
  EXPECT_EQ(at("node_modules/"), 3);  // after index.js, package.json, pnpm-lock.yaml
  // A directory comes before the files under it.
  EXPECT_LT(at("node_modules/.pnpm/"), at("node_modules/.pnpm/a/node_modules/a/index.js"));

  // The store was listed first or second; whichever path reached the package
  // directory first holds it, the other is a link to it.
  const ReadEntry* top = find(entries, "node_modules/a");
  const ReadEntry* stored = find(entries, "node_modules/.pnpm/a/node_modules/a");
  ASSERT_TRUE(top && stored) << ::testing::PrintToString(names);
  int links = 0;
  for (const ReadEntry& e : entries) {
    if (e.type == 'l') ++links;
    if (e.type == 'f') {
      // No file is stored through the loop link back to the package.
      EXPECT_EQ(e.name.find("node_modules/a/node_modules/a/"), std::string::npos) << e.name;
    }
  }
  // The stored form depends on which path the walk reached first, so both outcomes are checked.
  if (top->type == 'l') {
    EXPECT_EQ(top->link_target, ".pnpm/a/node_modules/a");
    EXPECT_EQ(top->mode, 0777u);
    EXPECT_EQ(top->size, 0);
    EXPECT_NE(find(entries, "node_modules/.pnpm/a/node_modules/a/index.js"), nullptr);
    const ReadEntry* loop = find(entries, "node_modules/.pnpm/a/node_modules/a/node_modules/a");
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->type, 'l');
    EXPECT_EQ(loop->link_target, "..");
    // Exactly two links here: the top-level package and the loop.
    EXPECT_EQ(links, 2);
  } else {
    EXPECT_EQ(stored->type, 'l');
    // From node_modules/.pnpm/a/node_modules/a, the parent node_modules/.pnpm/a/node_modules is
    // three levels below node_modules, giving ../../../a.
    EXPECT_EQ(stored->link_target, "../../../a");
    EXPECT_NE(find(entries, "node_modules/a/index.js"), nullptr);
    const ReadEntry* loop = find(entries, "node_modules/a/node_modules/a");
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->link_target, "..");
  }
}

TEST(ProductionBundleTest, ExistingTreeStoresOutsideWorkspacePackagesAsRealFiles) {
  Project p;
  p.files({"dist/index.js", "package.json"});
  brv::testing::write_file(p.outside("lib/index.js"), "lib code");
  brv::testing::write_file(p.outside("lib/package.json"), "{}");
  // The link target is absolute and outside the project.
  p.link("node_modules/lib", p.outside("lib").string());

  // The outside package is stored as a real directory with its files, not as a link.
  const auto entries = bundle_of(p.dir(), p.dir(), true);
  const ReadEntry* lib = find(entries, "node_modules/lib/");
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(lib->type, 'd');
  const ReadEntry* code = find(entries, "node_modules/lib/index.js");
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->type, 'f');
  EXPECT_EQ(code->content, "lib code");
}

TEST(ProductionBundleTest, ExistingTreeWithDanglingLinkFails) {
  Project p;
  p.files({"dist/index.js", "package.json", "node_modules/ok/index.js"});
  p.link("node_modules/gone", "../missing");
  CliError error = bundle_error(p.dir(), p.dir(), true);
  EXPECT_EQ(error.kind(), CliError::Kind::Io);
  // In existing mode a dangling link is an Io error that names the installed dependency.
  EXPECT_EQ(error.message(), "Failed to resolve installed dependency " + (p.dir() / "node_modules/gone").string());
}

TEST(ProductionBundleTest, PackedIntoAPrivateTemporaryFile) {
  Project p;
  p.files({"dist/index.js", "package.json"});
  const fs::path temp = p.outside("tmp");
  fs::create_directories(temp);
  // The archive goes into an open file inside temp.
  auto file = pack_production_bundle(p.dir(), p.dir(), false, temp);
  ASSERT_TRUE(file) << file.error().message();
  EXPECT_EQ(file->directory(), temp);
  EXPECT_EQ(test::names_of(test::read_tar_gz(brv::testing::read_descriptor(file->fd()))),
            (std::vector<std::string>{"index.js", "package.json"}));
  struct stat st {};
  ASSERT_EQ(::fstat(file->fd(), &st), 0);
  EXPECT_EQ(st.st_nlink, 0u);  // no name anywhere
  // Only the owner may read or write the file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(RelativeLinkTargetTest, Cases) {
  struct Case {
    const char* name;
    const char* target;
    const char* expected;
  };
  const Case cases[] = {
      {"node_modules/a", "node_modules/.store/a/node_modules/a", ".store/a/node_modules/a"},
      {"node_modules/x/node_modules/x", "node_modules/x", ".."},
      {"node_modules/a/b", "node_modules/a", "."},
      {"node_modules/a/node_modules/b", "node_modules", "../.."},
      {"node_modules/@s/p", "node_modules/.pnpm/@s+p/node_modules/@s/p", "../.pnpm/@s+p/node_modules/@s/p"},
      {"node_modules/a/c", "node_modules/b/c", "../b/c"},
  };
  // Each target is made relative to the link's parent directory; for example,
  // node_modules/a/node_modules/b has parent node_modules/a/node_modules, two levels below
  // node_modules, which gives ../..
  for (const Case& c : cases) EXPECT_EQ(relative_link_target(c.name, c.target), c.expected) << c.name;
}

}  // namespace
}  // namespace brv::commands::workers::deploy
