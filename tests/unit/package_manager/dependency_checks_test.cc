/*
 * Checks the guards run before packaging a project's dependencies. has_local_dependency_specs
 * scans a JSON document for workspace, file and link specs and for workspaces keys.
 * has_outside_links looks for symbolic links whose targets leave a given root.
 * check_self_contained_dependencies verifies that each required dependency is installed in the
 * project's own node_modules, following installed package.json files. The tree tests build real
 * directories and links under a canonical temporary root. When a dependency resolves only outside
 * the project, the check fails with a user error naming the ancestor lockfile, or the root when
 * there is none, and a hint naming the canonical project.
 */
#include "package_manager/dependency_checks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"
#include "unit/package_manager/project_tree.h"

namespace brv::package_manager {
namespace {

namespace fs = std::filesystem;
using brv::testing::TempDir;
using test::make_tree;

TEST(LocalDependencySpecsTest, Table) {
  struct Case {
    const char* document;
    bool local;
  };
  // A string is local when it starts with "workspace:", "file:" or "link:", case-sensitively and
  // with nothing before it; keys count as well as values, and a key spelled exactly "workspaces"
  // counts whatever its value and however deep it sits.
  const std::vector<Case> table = {
      {R"("workspace:")", true},
      {R"("file:")", true},
      {R"("link:")", true},
      {R"("workspace:*")", true},
      {R"("file:../shared")", true},
      {R"("link:../lib")", true},
      {R"("FILE:x")", false},
      {R"("link")", false},
      {R"("workspace")", false},
      {R"("work")", false},
      {R"(" file:x")", false},
      {R"("npm:file:x")", false},
      {R"({"dependencies":{"a":"^1.2.3","b":"github:x/y"}})", false},
      {R"({"dependencies":{"a":"^1.2.3","shared":"workspace:^"}})", true},
      {R"({"a":[1,true,null,{"b":["x","file:../shared"]}]})", true},
      {R"({"file:x":"1.0.0"})", true},
      {R"({"deps":{"link:lib":null}})", true},
      {R"({"workspaces":[]})", true},
      {R"({"workspaces":null})", true},
      {R"({"packages":{"":{"name":"root","workspaces":["packages/*"]}}})", true},
      {R"({"Workspaces":[]})", false},
      {R"([null,true,1,2.5,-3,"x"])", false},
      {R"({})", false},
      {R"(null)", false},
  };
  for (const Case& c : table) {
    EXPECT_EQ(has_local_dependency_specs(nlohmann::json::parse(c.document)), c.local) << c.document;
  }
}

TEST(LocalDependencySpecsTest, DeepDocumentsAreWalkedWithoutRecursion) {
  nlohmann::json document = "file:deep";
  // Builds a document 200000 arrays deep around one local spec, a depth the walk must handle
  // without recursion.
  for (int i = 0; i < 200000; ++i) {
    nlohmann::json wrapper = nlohmann::json::array();
    wrapper.push_back(std::move(document));
    // Moving the document into each new wrapper avoids copying the growing tree on every step.
    document = std::move(wrapper);
  }
  EXPECT_TRUE(has_local_dependency_specs(document));
}

class DependencyTreeTest : public ::testing::Test {
protected:
  // The root is canonicalised so that resolved link targets and expected paths compare equal.
  DependencyTreeTest() : root_(fs::canonical(dir_.path())) {}

  TempDir dir_;
  fs::path root_;
};

using OutsideLinksTest = DependencyTreeTest;

TEST_F(OutsideLinksTest, LinksInsideTheRootAreAcceptedAndOthersFound) {
  // Entries read as path=content for a file, path->target for a symbolic link, and a trailing
  // slash for a directory.
  make_tree(root_, {"sibling/package.json={}", "app/node_modules/.pnpm/a@1/node_modules/a/package.json={}",
                    "app/node_modules/a->.pnpm/a@1/node_modules/a", "app/node_modules/file-link->a/package.json",
                    "app/node_modules/@scope/b/index.js"});
  const fs::path modules = root_ / "app/node_modules";
  // The first argument is the root that links must stay under, and the second is the directory
  // walked; here both are node_modules.
  auto inside = has_outside_links(modules, modules);
  ASSERT_TRUE(inside) << inside.error().message();
  EXPECT_FALSE(*inside);

  // From b's node_modules, five ".." steps reach root_, so c resolves to root_/sibling, outside
  // node_modules.
  make_tree(root_, {"app/node_modules/@scope/b/node_modules/c->../../../../../sibling"});
  auto outside = has_outside_links(modules, modules);
  ASSERT_TRUE(outside) << outside.error().message();
  EXPECT_TRUE(*outside);
}

TEST_F(OutsideLinksTest, LinkedDirectoriesAreNotEntered) {
  // "linked" leads to a directory inside the root but outside the walked
  // tree; the outside link in there is only reachable through it.
  make_tree(root_, {"outside/", "app/hidden/escape->../../outside", "app/node_modules/linked->../hidden"});
  // Walking node_modules does not follow "linked", so it finds nothing; walking all of app reaches
  // hidden/escape directly and finds it.
  auto found = has_outside_links(root_ / "app", root_ / "app/node_modules");
  ASSERT_TRUE(found) << found.error().message();
  EXPECT_FALSE(*found);
  auto walked = has_outside_links(root_ / "app", root_ / "app");
  ASSERT_TRUE(walked) << walked.error().message();
  EXPECT_TRUE(*walked);
}

TEST_F(OutsideLinksTest, LinksToFilesOutsideCount) {
  // leak resolves to root_/secret.txt, a file above node_modules, and that counts as well as a
  // directory.
  make_tree(root_, {"secret.txt", "app/node_modules/a/leak->../../../secret.txt"});
  const fs::path modules = root_ / "app/node_modules";
  auto found = has_outside_links(modules, modules);
  ASSERT_TRUE(found);
  EXPECT_TRUE(*found);
}

TEST_F(OutsideLinksTest, UnresolvableLinksAndMissingDirectoriesFail) {
  // A link that cannot be resolved is an I/O error rather than a finding, and so is a walked
  // directory that does not exist.
  make_tree(root_, {"app/node_modules/a/dangling->../missing"});
  const fs::path modules = root_ / "app/node_modules";
  auto dangling = has_outside_links(modules, modules);
  ASSERT_FALSE(dangling);
  EXPECT_EQ(dangling.error().kind(), CliError::Kind::Io);
  EXPECT_EQ(dangling.error().message(), "Failed to write output");
  EXPECT_NE(dangling.error().source(), nullptr);

  auto missing = has_outside_links(modules, root_ / "nowhere");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "Failed to write output");
}

// A project "app" inside a pnpm repository whose lockfile is at its root.
class SelfContainedTest : public DependencyTreeTest {
protected:
  SelfContainedTest() {
    // detection_ is set by hand to a pnpm repository whose root holds .git and the lockfile, with
    // app below it.
    make_tree(root_, {"repo/.git/", "repo/pnpm-lock.yaml"});
    detection_.root = root_ / "repo";
    detection_.lockfile = root_ / "repo/pnpm-lock.yaml";
    detection_.kind = PackageManagerKind::Pnpm;
  }
  fs::path app() const { return root_ / "repo/app"; }
  void tree(const std::vector<std::string>& entries) { make_tree(app(), entries); }

  // A user error naming the repository's lockfile, with a hint naming app().
  void expect_ancestor_error(const Status& status) const {
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().kind(), CliError::Kind::User);
    EXPECT_EQ(status.error().message(), "Cannot package workspace dependencies using ancestor package-manager metadata " +
                                            (root_ / "repo/pnpm-lock.yaml").string() + ".");
    EXPECT_EQ(status.error().hint(), "Prepare a standalone project with its own lockfile and self-contained "
                                     "node_modules in " +
                                         app().string() + ", then retry --local-build.");
  }

  PackageManagerDetection detection_;
};

TEST_F(SelfContainedTest, InstalledDependenciesPass) {
  // b is found beside a and c inside a's own node_modules, and c's peer a is installed. jest in
  // devDependencies and the optional fsevents are both absent, yet the check passes.
  tree({R"(package.json={"dependencies":{"a":"^1","@s/p":"^2"},"devDependencies":{"jest":"^29"}})",
        R"(node_modules/a/package.json={"dependencies":{"b":"^1","c":"^1"}})",
        R"(node_modules/a/node_modules/c/package.json={"peerDependencies":{"a":"*"}})",
        R"(node_modules/b/package.json={"dependencies":{"a":"^1"}})",
        R"(node_modules/@s/p/package.json={"optionalDependencies":{"fsevents":"^2"}})"});
  Status status = check_self_contained_dependencies(app(), detection_);
  EXPECT_TRUE(status) << status.error().message();
}

TEST_F(SelfContainedTest, PnpmLayoutWithLinksInsideNodeModulesPasses) {
  // Links that stay inside node_modules are followed: a resolves into .pnpm, and a's dependency b
  // is found through the link beside a in the store.
  tree({R"(package.json={"dependencies":{"a":"1.0.0"}})",
        R"(node_modules/.pnpm/a@1.0.0/node_modules/a/package.json={"dependencies":{"b":"2.0.0"}})",
        R"(node_modules/.pnpm/b@2.0.0/node_modules/b/package.json={})",
        "node_modules/.pnpm/a@1.0.0/node_modules/b->../../b@2.0.0/node_modules/b",
        "node_modules/a->.pnpm/a@1.0.0/node_modules/a"});
  Status status = check_self_contained_dependencies(app(), detection_);
  EXPECT_TRUE(status) << status.error().message();
}

TEST_F(SelfContainedTest, MissingOptionalDependenciesAreSkipped) {
  // Absent optional dependencies are skipped, even listed-optional, which is also a plain
  // dependency. react is skipped as a peer marked optional true. typescript is installed, so its
  // string flag does not matter here.
  tree({R"(package.json={
          "dependencies":{"listed-optional":"^1"},
          "optionalDependencies":{"fsevents":"^2","listed-optional":"^1"},
          "peerDependencies":{"react":"*","typescript":"*"},
          "peerDependenciesMeta":{"react":{"optional":true},"typescript":{"optional":"yes"}},
          "devDependencies":{"vitest":"^1"}})",
        "node_modules/typescript/package.json={}"});
  Status status = check_self_contained_dependencies(app(), detection_);
  EXPECT_TRUE(status) << status.error().message();
}

TEST_F(SelfContainedTest, MissingRequiredDependenciesFail) {
  // Each fails with an empty node_modules: a plain dependency, a peer without meta, a peer marked
  // optional false or with the string "true", and optional meta on a plain dependency, which only
  // applies to peers.
  const std::vector<std::string> documents = {
      R"({"dependencies":{"a":"^1"}})",
      R"({"peerDependencies":{"react":"*"}})",
      R"({"peerDependencies":{"react":"*"},"peerDependenciesMeta":{"react":{"optional":false}}})",
      R"({"peerDependencies":{"react":"*"},"peerDependenciesMeta":{"react":{"optional":"true"}}})",
      R"({"dependencies":{"react":"*"},"peerDependenciesMeta":{"react":{"optional":true}}})",
  };
  for (const std::string& document : documents) {
    SCOPED_TRACE(document);
    TempDir dir;
    // A fresh directory outside the repository each round, so no ancestor node_modules can satisfy
    // the dependency.
    const fs::path app = fs::canonical(dir.path());
    make_tree(app, {"package.json=" + document, "node_modules/"});
    Status status = check_self_contained_dependencies(app, detection_);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().kind(), CliError::Kind::User);
  }
}

TEST_F(SelfContainedTest, DependencyHoistedToTheRepositoryRootFails) {
  // left-pad exists only in the repository root's node_modules, which the check must not count.
  make_tree(root_, {"repo/node_modules/left-pad/package.json={}"});
  tree({R"(package.json={"dependencies":{"left-pad":"^1"}})", "node_modules/"});
  expect_ancestor_error(check_self_contained_dependencies(app(), detection_));

  // Also without a node_modules of the project's own.
  fs::remove_all(app() / "node_modules");
  expect_ancestor_error(check_self_contained_dependencies(app(), detection_));
}

TEST_F(SelfContainedTest, ProjectWithoutNodeModulesOrDependenciesPasses) {
  tree({R"(package.json={"name":"app","devDependencies":{"tsx":"^4"}})"});
  EXPECT_TRUE(check_self_contained_dependencies(app(), detection_));
  // With no node_modules, devDependencies alone pass, but a required dependency fails with the
  // ancestor error.
  tree({R"(package.json={"name":"app","dependencies":{"zod":"^3"}})"});
  expect_ancestor_error(check_self_contained_dependencies(app(), detection_));
}

TEST_F(SelfContainedTest, LinksLeavingNodeModulesFail) {
  make_tree(root_, {"repo/packages/shared/package.json={}"});
  // The workspace link resolves to repo/packages/shared, outside the project's node_modules.
  tree({R"(package.json={"dependencies":{"shared":"workspace:*"}})",
        "node_modules/shared->../../packages/shared"});
  expect_ancestor_error(check_self_contained_dependencies(app(), detection_));
}

TEST_F(SelfContainedTest, NodeModulesLinkedFromOutsideFails) {
  make_tree(root_, {"elsewhere/node_modules/"});
  // node_modules itself is a link to a directory outside the project.
  tree({R"(package.json={})", "node_modules->../../elsewhere/node_modules"});
  expect_ancestor_error(check_self_contained_dependencies(app(), detection_));
}

TEST_F(SelfContainedTest, DependencyNamesNeverReachOutsideTheProject) {
  // A name that walks out of node_modules finds a package.json there, which
  // is refused without being read (it is not JSON).
  make_tree(root_, {"repo/evil/package.json=not json"});
  tree({R"(package.json={"dependencies":{"../../evil":"*"}})", "node_modules/"});
  expect_ancestor_error(check_self_contained_dependencies(app(), detection_));
}

TEST_F(SelfContainedTest, UnreadableOrInvalidPackageJsonFails) {
  // No package.json at all is an I/O error.
  tree({"node_modules/"});
  Status missing = check_self_contained_dependencies(app(), detection_);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), CliError::Kind::Io);
  EXPECT_EQ(missing.error().message(), "Failed to write output");

  // A FIFO named package.json also fails with the same I/O message.
  ASSERT_EQ(::mkfifo((app() / "package.json").c_str(), 0600), 0);
  Status fifo = check_self_contained_dependencies(app(), detection_);
  ASSERT_FALSE(fifo);
  EXPECT_EQ(fifo.error().message(), "Failed to write output");
  fs::remove(app() / "package.json");

  // A truncated installed package.json is a Json error, and its source gives the parse position.
  tree({R"(package.json={"dependencies":{"a":"1"}})", "node_modules/a/package.json={\"name\":"});
  Status invalid = check_self_contained_dependencies(app(), detection_);
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().kind(), CliError::Kind::Json);
  EXPECT_EQ(invalid.error().message(), "Failed to read installed package.json");
  ASSERT_NE(invalid.error().source(), nullptr);
  EXPECT_NE(invalid.error().source()->text().find("line 1"), std::string::npos);

  Status no_project = check_self_contained_dependencies(root_ / "missing", detection_);
  ASSERT_FALSE(no_project);
  EXPECT_EQ(no_project.error().message(), "Failed to write output");
}

TEST_F(SelfContainedTest, DanglingLinkInNodeModulesFails) {
  // A dangling link in node_modules is an I/O error.
  tree({R"(package.json={})", "node_modules/a->missing"});
  Status status = check_self_contained_dependencies(app(), detection_);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().kind(), CliError::Kind::Io);
  EXPECT_EQ(status.error().message(), "Failed to write output");
}

TEST_F(SelfContainedTest, ErrorShowsTheCanonicalProjectAndTheRootWithoutLockfile) {
  // The project is passed through alias, yet the hint shows the canonical app(); with the lockfile
  // cleared, the message names the repository root instead.
  make_tree(root_, {"alias->repo/app"});
  tree({R"(package.json={"dependencies":{"a":"1"}})"});
  detection_.lockfile.reset();
  Status status = check_self_contained_dependencies(root_ / "alias", detection_);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(),
            "Cannot package workspace dependencies using ancestor package-manager metadata " + (root_ / "repo").string() + ".");
  EXPECT_EQ(status.error().hint(), "Prepare a standalone project with its own lockfile and self-contained node_modules in " +
                                       app().string() + ", then retry --local-build.");

  // Called directly, the error names the directory as given.
  CliError direct = ancestor_metadata_error("some/dir", detection_);
  // So the canonical app() in the earlier hint comes from check_self_contained_dependencies, not
  // from this function.
  EXPECT_EQ(direct.hint(), "Prepare a standalone project with its own lockfile and self-contained node_modules in "
                           "some/dir, then retry --local-build.");
}

}  // namespace
}  // namespace brv::package_manager
