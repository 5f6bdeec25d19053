/*
 * Checks detect_package_manager against a table of directory trees, each built by make_tree under
 * a fresh temporary directory and searched from a start directory in both strict and lenient
 * modes. Each case holds two Outcome values made by the nothing, found and fails helpers.
 * expect_outcome compares the returned Result with them, resolving relative paths against the
 * canonical temporary root. The table covers where the upward search stops, which lockfile wins,
 * how the packageManager field is read, and IO errors. Two further tests check that
 * detect_package_manager_kind falls back to npm, and that detected_outside_project compares
 * canonical paths.
 */
#include "package_manager/detection.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "unit/package_manager/project_tree.h"

namespace brv::package_manager {
namespace {

namespace fs = std::filesystem;
using brv::testing::TempDir;
using test::make_tree;
using K = PackageManagerKind;

// Expected with every unsupported-lockfile error. expect_outcome compares hints by value, so this
// text must match the detector's hint exactly.
constexpr const char* kLockfileHint = "Use an npm or pnpm project and regenerate its lockfile before retrying.";
constexpr const char* kFieldHint = "Use npm or pnpm in package.json's packageManager field.";

// What a detection should give. Paths are relative to the test's root.
struct Outcome {
  // The type selects what expect_outcome checks: root, lockfile and kind for Found; error kind,
  // message and hint for Error; and only the absence of a detection for Nothing.
  enum class Type { Nothing, Found, Error } type = Type::Nothing;
  // Relative to the test's root. An empty string stands for the root itself.
  std::string root;
  // nullopt requires the detection to report no lockfile, as when the packageManager field decided
  // it or lenient mode set an unsupported lockfile aside.
  std::optional<std::string> lockfile;
  // Only read for Found. The default keeps a Nothing or Error outcome fully initialised.
  K kind = K::Npm;
  CliError::Kind error_kind = CliError::Kind::User;
  std::string message;
  std::optional<std::string> hint;
};

Outcome nothing() { return {}; }
Outcome found(std::string root, std::optional<std::string> lockfile, K kind) {
  Outcome o;
  o.type = Outcome::Type::Found;
  o.root = std::move(root);
  o.lockfile = std::move(lockfile);
  o.kind = kind;
  return o;
}
// The hint defaults to none, and expect_outcome compares hints. An error that carries a hint
// therefore fails against an outcome made without one.
Outcome fails(CliError::Kind kind, std::string message, std::optional<std::string> hint = std::nullopt) {
  Outcome o;
  o.type = Outcome::Type::Error;
  o.error_kind = kind;
  o.message = std::move(message);
  o.hint = std::move(hint);
  return o;
}
Outcome unsupported_lockfile(const std::string& name) {
  return fails(CliError::Kind::User, "Unsupported package-manager lockfile '" + name + "'.", kLockfileHint);
}
Outcome unsupported_manager(const std::string& value) {
  return fails(CliError::Kind::User, "Unsupported package manager '" + value + "'.", kFieldHint);
}

// Tree entries use make_tree's syntax. start is relative to the root, and empty means the root.
// Every case lists strict and lenient expectations, even when they are the same.
struct DetectCase {
  std::string name;
  std::vector<std::string> tree;
  std::string start;
  Outcome strict;
  Outcome lenient;
};

// Gives the tail of a make_tree entry: "=" followed by package.json text with the given
// packageManager value. For example, "package.json" + pm("pnpm") writes
// {"name":"x","packageManager":"pnpm"}. The value goes in unescaped, so it must not contain quotes
// or backslashes.
std::string pm(const std::string& value) { return "={\"name\":\"x\",\"packageManager\":\"" + value + "\"}"; }

const std::vector<DetectCase>& cases() {
  // Built once on first call as a function-local static. Where the modes differ, strict reports
  // the nearest unsupported lockfile or packageManager value as a User error. Lenient instead
  // reports Found at that directory with no lockfile and kind Npm. Entries such as ".git->.git"
  // are links to themselves, which cannot be resolved: for .git the search goes on as if it were
  // absent, but for a lockfile it becomes an Io error.
  static const std::vector<DetectCase> table = {
      {"own npm lockfile beats pnpm at the repository root",
       {"repo/.git/", "repo/pnpm-lock.yaml", "repo/app/package-lock.json"},
       "repo/app",
       found("repo/app", "repo/app/package-lock.json", K::Npm),
       found("repo/app", "repo/app/package-lock.json", K::Npm)},
      {"repository-root lockfile of a project without its own",
       {"repo/.git/", "repo/pnpm-lock.yaml", "repo/app/package.json={}"},
       "repo/app",
       found("repo", "repo/pnpm-lock.yaml", K::Pnpm),
       found("repo", "repo/pnpm-lock.yaml", K::Pnpm)},
      {"nothing above the directory holding .git is seen",
       {"pnpm-lock.yaml", "package.json" + pm("pnpm"), "repo/.git/", "repo/app/"},
       "repo/app",
       nothing(),
       nothing()},
      {"a .git file also ends the search",
       {"pnpm-lock.yaml", "repo/.git=gitdir: elsewhere", "repo/app/"},
       "repo/app",
       nothing(),
       nothing()},
      {".git that cannot be inspected counts as absent",
       {"package-lock.json", "repo/.git->.git", "repo/app/"},
       "repo/app",
       found("", "package-lock.json", K::Npm),
       found("", "package-lock.json", K::Npm)},
      {"without .git the search goes on upwards",
       {"package-lock.json", "a/b/c/"},
       "a/b/c",
       found("", "package-lock.json", K::Npm),
       found("", "package-lock.json", K::Npm)},
      {"the start directory itself may hold .git",
       {"package-lock.json", "repo/.git/"},
       "repo",
       nothing(),
       nothing()},
      {"pnpm-lock.yaml wins over npm-shrinkwrap.json",
       {".git/", "pnpm-lock.yaml", "npm-shrinkwrap.json", "package-lock.json"},
       "",
       found("", "pnpm-lock.yaml", K::Pnpm),
       found("", "pnpm-lock.yaml", K::Pnpm)},
      {"npm-shrinkwrap.json wins over package-lock.json",
       {".git/", "npm-shrinkwrap.json", "package-lock.json"},
       "",
       found("", "npm-shrinkwrap.json", K::Npm),
       found("", "npm-shrinkwrap.json", K::Npm)},
      {"pnpm-lock.yaml beside yarn.lock is pnpm in both modes",
       {".git/", "pnpm-lock.yaml", "yarn.lock"},
       "",
       found("", "pnpm-lock.yaml", K::Pnpm),
       found("", "pnpm-lock.yaml", K::Pnpm)},
      {"package-lock.json beside bun.lockb",
       {".git/", "bun.lockb", "package-lock.json"},
       "",
       found("", "package-lock.json", K::Npm),
       found("", "package-lock.json", K::Npm)},
      {"yarn.lock alone",
       {".git/", "yarn.lock"},
       "",
       unsupported_lockfile("yarn.lock"),
       found("", std::nullopt, K::Npm)},
      {"bun.lock alone",
       {".git/", "bun.lock", "package.json" + pm("pnpm@9.0.0")},
       "",
       unsupported_lockfile("bun.lock"),
       found("", std::nullopt, K::Npm)},
      {"bun.lock is named before yarn.lock",
       {".git/", "yarn.lock", "bun.lockb", "bun.lock"},
       "",
       unsupported_lockfile("bun.lock"),
       found("", std::nullopt, K::Npm)},
      {"the nearest lockfile wins, unsupported or not",
       {".git/", "pnpm-lock.yaml", "app/yarn.lock"},
       "app",
       unsupported_lockfile("yarn.lock"),
       found("app", std::nullopt, K::Npm)},
      {"packageManager naming yarn with a version",
       {".git/", "app/package.json" + pm("yarn@4.1.0")},
       "app",
       unsupported_manager("yarn@4.1.0"),
       found("app", std::nullopt, K::Npm)},
      {"a lockfile further up wins over a nearer packageManager field",
       {".git/", "package-lock.json", "app/package.json" + pm("pnpm@8.15.4")},
       "app",
       found("", "package-lock.json", K::Npm),
       found("", "package-lock.json", K::Npm)},
      {"lenient: a nearer field naming another manager wins over a lockfile further up",
       {".git/", "pnpm-lock.yaml", "app/package.json" + pm("yarn@4")},
       "app",
       found("", "pnpm-lock.yaml", K::Pnpm),
       found("app", std::nullopt, K::Npm)},
      {"packageManager pnpm without a version",
       {".git/", "package.json" + pm("pnpm")},
       "",
       found("", std::nullopt, K::Pnpm),
       found("", std::nullopt, K::Pnpm)},
      {"packageManager npm with a version",
       {".git/", "package.json" + pm("npm@10.2.0")},
       "",
       found("", std::nullopt, K::Npm),
       found("", std::nullopt, K::Npm)},
      {"packageManager names are compared with their case",
       {".git/", "package.json" + pm("PNPM@9")},
       "",
       unsupported_manager("PNPM@9"),
       found("", std::nullopt, K::Npm)},
      {"bare capitalised name",
       {".git/", "package.json" + pm("PNPM")},
       "",
       unsupported_manager("PNPM"),
       found("", std::nullopt, K::Npm)},
      {"the nearest packageManager field wins",
       {".git/", "package.json" + pm("pnpm@9"), "app/package.json" + pm("npm@10")},
       "app",
       found("app", std::nullopt, K::Npm),
       found("app", std::nullopt, K::Npm)},
      {"strict: a supported field further up does not hide a nearer unsupported one",
       {".git/", "package.json" + pm("pnpm@9"), "app/package.json" + pm("bun@1")},
       "app",
       unsupported_manager("bun@1"),
       found("app", std::nullopt, K::Npm)},
      {"a packageManager that is not a string is absent",
       {".git/", "package.json={\"packageManager\":7}"},
       "",
       nothing(),
       nothing()},
      {"a package.json that is not JSON is no error",
       {".git/", "package.json={\"packageManager\":\"pnpm@9\",", "app/package.json=not json"},
       "app",
       nothing(),
       nothing()},
      {"a package.json that is a directory is no error",
       {".git/", "package.json/"},
       "",
       nothing(),
       nothing()},
      {"no lockfile and no field",
       {".git/", "app/package.json={\"name\":\"app\"}"},
       "app",
       nothing(),
       nothing()},
      {"a lockfile that is a directory",
       {".git/", "pnpm-lock.yaml/"},
       "",
       fails(CliError::Kind::User, "pnpm-lock.yaml must be a file."),
       fails(CliError::Kind::User, "pnpm-lock.yaml must be a file.")},
      {"a lockfile link to a regular file counts",
       {".git/", "locks/package-lock.json", "package-lock.json->locks/package-lock.json"},
       "",
       found("", "package-lock.json", K::Npm),
       found("", "package-lock.json", K::Npm)},
      {"a dangling lockfile link is absent",
       {".git/", "pnpm-lock.yaml->missing", "package-lock.json"},
       "",
       found("", "package-lock.json", K::Npm),
       found("", "package-lock.json", K::Npm)},
      {"a lockfile that cannot be inspected",
       {".git/", "npm-shrinkwrap.json->npm-shrinkwrap.json"},
       "",
       fails(CliError::Kind::Io, "Failed to inspect npm-shrinkwrap.json"),
       fails(CliError::Kind::Io, "Failed to inspect npm-shrinkwrap.json")},
      {"an unsupported lockfile that cannot be tested for",
       {".git/", "yarn.lock->yarn.lock"},
       "",
       fails(CliError::Kind::Io, "Failed to write output"),
       fails(CliError::Kind::Io, "Failed to write output")},
      {"a missing directory",
       {".git/"},
       "missing",
       fails(CliError::Kind::Io, "Failed to write output"),
       fails(CliError::Kind::Io, "Failed to write output")},
      {"the root is the canonical directory when the start is a link",
       {"repo/.git/", "repo/app/pnpm-lock.yaml", "alias->repo/app"},
       "alias",
       found("repo/app", "repo/app/pnpm-lock.yaml", K::Pnpm),
       found("repo/app", "repo/app/pnpm-lock.yaml", K::Pnpm)},
  };
  return table;
}

// Uses ASSERT before every dereference, so a mismatch between success and failure stops the check
// before it reads a value. ASSERT returns only from this helper, so the table loop in the caller
// still runs the remaining cases.
void expect_outcome(const Result<std::optional<PackageManagerDetection>>& got, const Outcome& want,
                    const fs::path& root) {
  switch (want.type) {
    case Outcome::Type::Nothing:
      // gtest evaluates streamed messages only when the assertion fails, so got.error() is read
      // only when got actually holds an error.
      ASSERT_TRUE(got) << got.error().message();
      EXPECT_FALSE(got->has_value()) << (*got)->root;
      break;
    case Outcome::Type::Found:
      ASSERT_TRUE(got) << got.error().message();
      ASSERT_TRUE(got->has_value());
      // An empty want.root must map to root itself. Writing root / "" would append a trailing
      // separator, and std::filesystem compares "/t/" as unequal to "/t".
      EXPECT_EQ((*got)->root, want.root.empty() ? root : root / want.root);
      if (want.lockfile) {
        EXPECT_EQ((*got)->lockfile, std::optional<fs::path>(root / *want.lockfile));
      } else {
        // The streamed dereference runs only on failure, which is exactly when the lockfile has a
        // value.
        EXPECT_FALSE((*got)->lockfile.has_value()) << *(*got)->lockfile;
      }
      EXPECT_EQ((*got)->kind, want.kind);
      break;
    case Outcome::Type::Error:
      // The message runs only when got unexpectedly succeeded, so *got is valid there.
      ASSERT_FALSE(got) << "detected " << ((*got) ? (*got)->root.string() : "nothing");
      EXPECT_EQ(got.error().kind(), want.error_kind);
      EXPECT_EQ(got.error().message(), want.message);
      EXPECT_EQ(got.error().hint(), want.hint);
      // Io errors must carry an underlying source error. User errors are not checked for one.
      if (want.error_kind == CliError::Kind::Io) {
        EXPECT_NE(got.error().source(), nullptr);
      }
      break;
  }
}

// Every case gets its own TempDir, so trees never leak into each other. The root is canonicalised
// because detection reports canonical paths: starting from "alias", for instance, yields repo/app.
// Without it, the comparisons would fail wherever the temporary directory's path runs through a
// link.
TEST(DetectPackageManagerTest, Table) {
  for (const DetectCase& c : cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path root = fs::canonical(dir.path());
    make_tree(root, c.tree);
    // An empty start means the search begins at the root itself.
    const fs::path start = c.start.empty() ? root : root / c.start;
    {
      // Nests under the case-name trace, so a failure names both the case and the mode.
      SCOPED_TRACE("strict");
      expect_outcome(detect_package_manager(start, Strictness::Strict), c.strict, root);
    }
    {
      SCOPED_TRACE("lenient");
      expect_outcome(detect_package_manager(start, Strictness::Lenient), c.lenient, root);
    }
  }
}

// detect_package_manager_kind never turns an unsupported lockfile or field into an error:
// yarn.lock and a yarn field both give Npm. The only failure expected is a start directory that
// does not exist.
TEST(DetectPackageManagerTest, KindIsNpmWhenNothingIsFoundAndNeverRefuses) {
  struct KindCase {
    std::vector<std::string> tree;
    K kind;
  };
  const std::vector<KindCase> table = {
      {{".git/"}, K::Npm},
      {{".git/", "pnpm-lock.yaml"}, K::Pnpm},
      {{".git/", "yarn.lock"}, K::Npm},
      {{".git/", "package.json" + pm("pnpm@9")}, K::Pnpm},
      {{".git/", "package.json" + pm("yarn@4")}, K::Npm},
  };
  for (const KindCase& c : table) {
    TempDir dir;
    make_tree(dir.path(), c.tree);
    auto kind = detect_package_manager_kind(dir.path());
    // The tree's last entry serves as the case's label in failure messages.
    ASSERT_TRUE(kind) << c.tree.back();
    EXPECT_EQ(*kind, c.kind) << c.tree.back();
  }

  TempDir dir;
  // Nothing is created at this path, so the start directory is missing.
  auto missing = detect_package_manager_kind(dir / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "Failed to write output");
}

TEST(DetectedOutsideProjectTest, ComparesTheRootWithTheCanonicalProject) {
  TempDir dir;
  const fs::path root = fs::canonical(dir.path());
  make_tree(root, {"repo/.git/", "repo/pnpm-lock.yaml", "repo/app/package.json={}", "alias->repo/app"});

  auto detection = detect_package_manager(root / "repo/app", Strictness::Strict);
  ASSERT_TRUE(detection && detection->has_value());
  // The detection root is repo, found through its pnpm-lock.yaml, while the project is repo/app,
  // so the result is outside.
  auto outside = detected_outside_project((*detection)->root, root / "repo/app");
  ASSERT_TRUE(outside);
  EXPECT_TRUE(*outside);

  // alias links to repo/app, so the comparison follows links rather than comparing text.
  auto same = detected_outside_project(root / "repo/app", root / "alias");
  ASSERT_TRUE(same);
  EXPECT_FALSE(*same);
  // A trailing "." also compares equal, again showing that paths are normalised before comparison.
  auto trailing = detected_outside_project(root / "repo/app", root / "repo/app/.");
  ASSERT_TRUE(trailing);
  EXPECT_FALSE(*trailing);
  // With no detected root, nothing is outside the project.
  auto none = detected_outside_project(std::nullopt, root / "repo/app");
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);

  // The project path must exist to be canonicalised. A missing one is an Io error, not a false
  // result.
  auto missing = detected_outside_project(root, root / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), CliError::Kind::Io);
  EXPECT_EQ(missing.error().message(), "Failed to write output");
}

}  // namespace
}  // namespace brv::package_manager
