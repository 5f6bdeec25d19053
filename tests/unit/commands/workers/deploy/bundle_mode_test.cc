/*
 * Tests decide_bundle_mode, which chooses between a clean install of production dependencies and
 * uploading the project's existing dependency tree, and the YAML reader it uses for pnpm
 * lockfiles. The fixture makes a repository root holding .git with the project one level below it.
 * It describes the package manager as a ProjectPackageManager whose optional detection names where
 * the manager was found and, for an ancestor, its lockfile. Cases cover local or workspace
 * specifications in scanned files, a manager found above the project, links in node_modules that
 * leave the project, and read and parse failures. The YAML tests check conversion to a JSON value
 * and the bound on alias expansion.
 */
#include "commands/workers/deploy/bundle_mode.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "package_manager/yaml_document.h"
#include "support/temp_dir.h"

namespace brv::commands::workers::deploy {
namespace {

namespace fs = std::filesystem;
using brv::testing::TempDir;
using brv::testing::write_file;
using package_manager::PackageManagerDetection;
using package_manager::PackageManagerKind;

// A repository root (it holds ".git") with the project below it.
class BundleModeTest : public ::testing::Test {
protected:
  // The package.json holds one registry dependency only, so an untouched project has nothing local
  // and should install cleanly.
  BundleModeTest() {
    fs::create_directories(repo() / ".git");
    fs::create_directories(project());
    write_file(project() / "package.json", R"({"name":"w","dependencies":{"x":"^1.0.0"}})");
  }
  fs::path repo() const { return tmp_.path() / "repo"; }
  fs::path project() const { return repo() / "project"; }

  // The project's own package manager of `kind`, recognised in the project.
  ProjectPackageManager own(PackageManagerKind kind) const {
    // Detected in the project itself with no lockfile path, unlike the ancestor case, whose
    // detection names the repository root and its lockfile.
    return ProjectPackageManager{kind, PackageManagerDetection{fs::canonical(project()), std::nullopt, kind}};
  }

  Result<BundleModeDecision> decide(const ProjectPackageManager& pm) const { return decide_bundle_mode(project(), pm); }

  TempDir tmp_;
};

// Which files are scanned depends on the package manager: npm reads package.json,
// package-lock.json and npm-shrinkwrap.json, while pnpm reads package.json and pnpm-lock.yaml.
TEST_F(BundleModeTest, LocalSpecificationsInScannedFilesSelectTheExistingTree) {
  struct Case {
    PackageManagerKind kind;
    std::string file;
    std::string content;
    bool existing;
  };
  // A "file:" or "link:" specification, any "workspaces" key even when empty, a "link:" version in
  // a pnpm importer, or a "file:" key in pnpm packages selects the existing tree. A bare "link"
  // value under settings carries no prefix, so it does not.
  const std::vector<Case> cases = {
      {PackageManagerKind::Npm, "package.json", R"({"dependencies":{"shared":"file:../shared"}})", true},
      {PackageManagerKind::Npm, "package.json", R"({"workspaces":[]})", true},
      {PackageManagerKind::Npm, "package-lock.json", R"({"packages":{"":{"workspaces":["a"]}}})", true},
      {PackageManagerKind::Npm, "npm-shrinkwrap.json", R"({"packages":{"node_modules/a":{"resolved":"link:../a"}}})",
       true},
      {PackageManagerKind::Npm, "pnpm-lock.yaml", "importers:\n  .:\n    dependencies:\n      a: link:../a\n", false},
      {PackageManagerKind::Pnpm, "pnpm-lock.yaml", "importers:\n  .:\n    dependencies:\n      a:\n        version: link:../a\n",
       true},
      {PackageManagerKind::Pnpm, "pnpm-lock.yaml", "packages:\n  'file:x': {}\n", true},
      {PackageManagerKind::Pnpm, "pnpm-lock.yaml", "lockfileVersion: '9.0'\nsettings:\n  a: link\n", false},
      // Not scanned: only lockfiles and package.json are.
      {PackageManagerKind::Pnpm, "pnpm-workspace.yaml", "packages:\n  - 'file:x'\n", false},
      {PackageManagerKind::Pnpm, "package-lock.json", R"({"packages":{"":{"workspaces":["a"]}}})", false},
  };
  for (const Case& c : cases) {
    // A fresh directory per case, with no .git and no shared files, so one case cannot leak into
    // the next and no ancestor can be found.
    TempDir dir;
    write_file(dir / "package.json", R"({"name":"w"})");
    write_file(dir / c.file, c.content);
    ProjectPackageManager pm{c.kind, PackageManagerDetection{fs::canonical(dir.path()), std::nullopt, c.kind}};
    auto decision = decide_bundle_mode(dir.path(), pm);
    ASSERT_TRUE(decision) << c.file << ": " << decision.error().message();
    EXPECT_EQ(decision->mode == BundleMode::ExistingDependencies, c.existing) << c.file << ": " << c.content;
    EXPECT_FALSE(decision->ancestor);
  }
}

TEST_F(BundleModeTest, PlainProjectIsInstalledCleanly) {
  auto decision = decide(own(PackageManagerKind::Npm));
  ASSERT_TRUE(decision);
  EXPECT_EQ(decision->mode, BundleMode::CleanInstall);

  // Without any detection (pnpm only found on PATH) the same.
  auto undetected = decide(ProjectPackageManager{PackageManagerKind::Pnpm, std::nullopt});
  ASSERT_TRUE(undetected);
  EXPECT_EQ(undetected->mode, BundleMode::CleanInstall);
}

TEST_F(BundleModeTest, PackageManagerOfAnAncestorSelectsTheExistingTree) {
  // Detection at the repository root with its lockfile there lies above the project, so the
  // existing tree is chosen and the decision is marked as coming from an ancestor.
  ProjectPackageManager pm{PackageManagerKind::Pnpm,
                           PackageManagerDetection{fs::canonical(repo()), fs::canonical(repo()) / "pnpm-lock.yaml",
                                                   PackageManagerKind::Pnpm}};
  auto decision = decide(pm);
  ASSERT_TRUE(decision);
  EXPECT_EQ(decision->mode, BundleMode::ExistingDependencies);
  EXPECT_TRUE(decision->ancestor);
}

TEST_F(BundleModeTest, LinksInNodeModules) {
  write_file(project() / "node_modules/x/index.js", "");
  // The relative target "x" resolves to node_modules/x, inside the project, so the link alone does
  // not force the existing tree.
  fs::create_symlink("x", project() / "node_modules/y");  // inside: still clean
  auto inside = decide(own(PackageManagerKind::Npm));
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->mode, BundleMode::CleanInstall);

  fs::create_directories(repo() / "sibling");
  // From project/node_modules/x, "../../../sibling" climbs to node_modules, then project, then
  // repo, ending at repo/sibling outside the project, which selects the existing tree.
  fs::create_symlink("../../../sibling", project() / "node_modules/x/sib");
  auto outside = decide(own(PackageManagerKind::Npm));
  ASSERT_TRUE(outside);
  EXPECT_EQ(outside->mode, BundleMode::ExistingDependencies);
  EXPECT_FALSE(outside->ancestor);

  // The outside link is removed first so only the dangling link decides the next result.
  fs::remove(project() / "node_modules/x/sib");
  fs::create_symlink("missing", project() / "node_modules/x/dangling");
  auto dangling = decide(own(PackageManagerKind::Npm));
  ASSERT_FALSE(dangling);
  // A link whose target does not exist makes the decision fail instead of choosing a mode.
  EXPECT_EQ(dangling.error().message(), "Failed to write output");
}

TEST_F(BundleModeTest, FileErrors) {
  struct Case {
    PackageManagerKind kind;
    std::string file;
    std::string content;
    CliError::Kind error_kind;
    std::string message_start;
  };
  // JSON files fail with Kind::Json; the YAML lockfile fails with Kind::User and the reader's own
  // text appended.
  const std::vector<Case> cases = {
      {PackageManagerKind::Npm, "package.json", "{", CliError::Kind::Json, "Failed to parse package.json"},
      {PackageManagerKind::Npm, "package-lock.json", "[1,", CliError::Kind::Json, "Failed to parse package-lock.json"},
      {PackageManagerKind::Pnpm, "pnpm-lock.yaml", "a: [1, 2\n", CliError::Kind::User,
       "Failed to parse pnpm-lock.yaml: "},
  };
  for (const Case& c : cases) {
    write_file(project() / c.file, c.content);
    auto decision = decide(own(c.kind));
    ASSERT_FALSE(decision) << c.file;
    EXPECT_EQ(decision.error().kind(), c.error_kind) << c.file;
    EXPECT_TRUE(decision.error().message().starts_with(c.message_start)) << decision.error().message();
    if (c.error_kind == CliError::Kind::User) {
      EXPECT_GT(decision.error().message().size(), c.message_start.size());  // the reader's own text follows
      EXPECT_FALSE(decision.error().hint().has_value());
    }
    // All cases share project(), so each file is removed before the next case writes its own.
    fs::remove(project() / c.file);
  }

  // A lockfile that cannot be read as a file.
  fs::create_directories(project() / "package-lock.json");
  auto unreadable = decide(own(PackageManagerKind::Npm));
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error().kind(), CliError::Kind::Io);
  EXPECT_EQ(unreadable.error().message(), "Failed to read package-lock.json");
}

TEST_F(BundleModeTest, ScanStopsAtTheFirstDocumentWithALocalDependency) {
  // The workspace specification in package.json decides the mode before package-lock.json is
  // opened, so the invalid lockfile causes no error.
  write_file(project() / "package.json", R"({"dependencies":{"a":"workspace:*"}})");
  write_file(project() / "package-lock.json", "not json at all");  // never read
  auto decision = decide(own(PackageManagerKind::Npm));
  ASSERT_TRUE(decision) << decision.error().message();
  EXPECT_EQ(decision->mode, BundleMode::ExistingDependencies);
}

TEST(YamlDocumentTest, ConvertsToAGenericValue) {
  nlohmann::json value;
  // A nullopt return means success. Plain and quoted scalars stay strings ("1", 'true', no), only
  // an unquoted true becomes a boolean, and ~ and null both become null.
  ASSERT_EQ(package_manager::parse_yaml_document("a: 1\nb: [x, 'true', true, ~]\nc:\n  d: null\n  'file:x': no\n", value),
            std::nullopt);
  EXPECT_EQ(value, nlohmann::json::parse(R"({"a":"1","b":["x","true",true,null],"c":{"d":null,"file:x":"no"}})"));

  // An empty document parses without error to a null value.
  ASSERT_EQ(package_manager::parse_yaml_document("", value), std::nullopt);
  EXPECT_TRUE(value.is_null());

  // Anchors and aliases are expanded in place, so a "link:" value reached through an alias is
  // still visible to the scan.
  ASSERT_EQ(package_manager::parse_yaml_document("base: &b {v: link:../a}\nuse: *b\n", value), std::nullopt);
  EXPECT_EQ(value["use"]["v"], "link:../a");

  // A complex key is stored as its JSON text.
  ASSERT_EQ(package_manager::parse_yaml_document("? [a, b]\n: c\n", value), std::nullopt);
  EXPECT_EQ(value[R"(["a","b"])"], "c");
}

TEST(YamlDocumentTest, AliasExpansionIsBounded) {
  // Each level doubles the one before: 2^40 copies if expanded naively.
  std::string bomb = "l0: &l0 [x, x]\n";
  // Builds levels l1 to l40 on top of l0, each listing the previous level twice.
  for (int i = 1; i <= 40; ++i) {
    bomb += "l" + std::to_string(i) + ": &l" + std::to_string(i) + " [*l" + std::to_string(i - 1) + ", *l" +
            std::to_string(i - 1) + "]\n";
  }
  nlohmann::json value;
  auto failure = package_manager::parse_yaml_document(bomb, value);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(*failure, "the document is too large once its aliases are expanded");

  // A syntax error yields a message that mentions the line.
  auto syntax = package_manager::parse_yaml_document("a: [", value);
  ASSERT_TRUE(syntax.has_value());
  EXPECT_NE(syntax->find("line"), std::string::npos) << *syntax;
}

}  // namespace
}  // namespace brv::commands::workers::deploy
