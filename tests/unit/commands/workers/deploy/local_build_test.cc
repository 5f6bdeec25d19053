/*
 * Tests build_deploy_artifacts, which runs the project's build and then either installs production
 * dependencies or reuses the existing tree before packing a gzipped tar bundle, or packs only the
 * source when local build is off. LocalBuildTest makes a repository with the project below it and
 * gives each test a private TMPDIR, HOME and working directory. It puts scripted package-manager
 * programs first on the PATH that the build receives through a MapEnv. LocalBuildIo hands the
 * build that environment and callbacks that record each spinner message and warning. Some tests
 * run the real npm offline with a small node script, while others script npm or pnpm to record
 * their calls, write files or fail. Checks cover bundle contents, exact install commands, error
 * kinds, messages and hints, and an empty TMPDIR afterwards.
 */
#include "commands/workers/deploy/local_build.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>

#include "unit/commands/shared/deploy/deploy_test_util.h"
#include "output/output_env.h"
#include "support/fake_programs.h"
#include "support/fixed_output_env.h"
#include "support/temp_dir.h"

namespace brv::commands::workers::deploy::local_build_test {

namespace test = shared::deploy::test;
namespace {

namespace fs = std::filesystem;
using brv::testing::FakeBehavior;
using brv::testing::FakePrograms;
using brv::testing::TempDir;
using brv::testing::read_file;
using brv::testing::write_file;
using test::ReadEntry;
using Args = std::vector<std::string>;

// Sets an environment variable of this process for one test.
class ScopedVariable {
public:
  // Keeps the previous value, if any, so the destructor can put it back.
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    // getenv returns null for an unset variable, leaving old_ empty so the destructor unsets it
    // instead of restoring it.
    if (const char* old = ::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // Copying is deleted so that exactly one object restores the variable.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
  const char* name_;
  std::optional<std::string> old_;
};

// Runs in `dir` as the current directory for one test.
class ScopedCurrentDir {
public:
  // old_ is initialised from the current directory before the change, so the destructor returns
  // there.
  explicit ScopedCurrentDir(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~ScopedCurrentDir() { fs::current_path(old_); }
  ScopedCurrentDir(const ScopedCurrentDir&) = delete;
  ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

private:
  fs::path old_;
};

// Lists names one level deep; the order is whatever the directory iterator gives, so callers
// compare only with empty or by size.
std::vector<std::string> entries_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  return names;
}

// A repository (its root holds ".git") with the project in "project", a
// private temporary directory as the run's TMPDIR, a private HOME, the
// project as the current directory, and fake programs first on the PATH the
// build gets.
class LocalBuildTest : public ::testing::Test {
protected:
  // Members are built in declaration order: base_, fakes_, then made_ creating the directories,
  // and only then cwd_ entering project(), which must already exist by that point.
  LocalBuildTest()
      : made_(make_dirs(base_.path())),
        home_("HOME", (base_.path() / "home").string()),
        no_notifier_("npm_config_update_notifier", "false"),
        offline_("npm_config_offline", "true"),
        cwd_(project()) {
    // PATH and TMPDIR are set only in env_, the environment handed to the build, not in this
    // process.
    env_.set("PATH", fakes_.path_with("/usr/local/bin:/usr/bin:/bin"));
    env_.set("TMPDIR", tmp().string());
  }

  // Returns a bool so it can run as the initialiser of made_, ahead of the members that need the
  // directories.
  static bool make_dirs(const fs::path& base) {
    for (const char* dir : {"repo/.git", "repo/project", "tmp", "home", "records"}) fs::create_directories(base / dir);
    return true;
  }

  fs::path repo() const { return base_.path() / "repo"; }
  fs::path project() const { return repo() / "project"; }
  fs::path tmp() const { return base_.path() / "tmp"; }
  fs::path records() const { return base_.path() / "records"; }

  // Each spinner message is recorded before the spinner starts on standard error with quiet_, so
  // tests can compare the sequence of phases.
  LocalBuildIo io() {
    return LocalBuildIo{
        env_,
        [this](std::string message) {
          spinners_.push_back(message);
          return output::start_spinner(std::move(message), quiet_, STDERR_FILENO);
        },
        [this](std::string_view message) { warnings_.emplace_back(message); },
    };
  }

  Result<DeployArtifacts> build(bool local_build = true) { return build_deploy_artifacts(local_build, true, io()); }

  // The bundle's entries; fails the test when the build fails.
  std::vector<ReadEntry> bundle(std::optional<std::string>* manifest = nullptr) {
    auto artifacts = build();
    EXPECT_TRUE(artifacts) << (artifacts ? "" : artifacts.error().message());
    if (!artifacts) return {};
    EXPECT_TRUE(artifacts->is_bundle);
    if (manifest) *manifest = artifacts->manifest;
    return test::read_tar_gz(brv::testing::read_descriptor(artifacts->archive.fd()));
  }

  CliError build_error() {
    auto artifacts = build();
    EXPECT_FALSE(artifacts) << "the build was expected to fail";
    // On an unexpected success an API error is returned, so callers always have a CliError to
    // inspect after the failure is recorded.
    return artifacts ? error::api_error("unexpected success") : artifacts.error();
  }

  void expect_tmpdir_empty() const { EXPECT_EQ(entries_in(tmp()), std::vector<std::string>{}); }

  void file(const std::string& path, const std::string& content) const { write_file(project() / path, content); }

  // A fake package manager `name` that builds dist/index.js on "run build"
  // and runs `install_body` (shell) on an install.
  void fake_package_manager(const std::string& name, const std::string& install_body = ":") {
    // Wrapping $* in spaces lets the patterns match whole words anywhere in the arguments:
    // "--config.verify-deps-before-run=false run build" becomes " --config... run build ", which
    // matches *' run build '*. The default install body ":" does nothing and succeeds.
    fakes_.add_script(name, "case \" $* \" in\n"
                            "  *' run build '*) /usr/bin/mkdir -p dist && printf built > dist/index.js ;;\n"
                            "  *' install '*|*' ci '*) " + install_body + " ;;\n"
                            "esac\n");
  }

  TempDir base_;
  FakePrograms fakes_;
  // Declared before the ScopedVariable and ScopedCurrentDir members so the directories exist
  // before they are used.
  bool made_;
  ScopedVariable home_;
  ScopedVariable no_notifier_;
  ScopedVariable offline_;
  ScopedCurrentDir cwd_;
  config::MapEnv env_;
  testing::FixedOutputEnv quiet_;  // not a terminal: spinners draw nothing
  std::vector<std::string> spinners_;
  std::vector<std::string> warnings_;
};

// Directory entries may be stored with a trailing slash, so a directory matches either spelling of
// its name.
const ReadEntry* find(const std::vector<ReadEntry>& entries, const std::string& name) {
  for (const ReadEntry& e : entries) {
    if (e.name == name || (e.type == 'd' && e.name == name + "/")) return &e;
  }
  return nullptr;
}

// Node script that writes dist/index.js and dist/manifest.json, the two files expected at the
// front of the bundle.
const std::string kBuildScript =
    "const fs = require('fs');\n"
    "fs.mkdirSync('dist', {recursive: true});\n"
    "fs.writeFileSync('dist/index.js', 'export default {};\\n');\n"
    "fs.writeFileSync('dist/manifest.json', '{\"name\":\"w\"}');\n";

TEST_F(LocalBuildTest, RealNpmBuildsAndBundlesWithACleanInstall) {
  const std::string package_json =
      R"({"name":"w","version":"1.0.0","private":true,"scripts":{"build":"node build.js"}})";
  file("package.json", package_json);
  file("build.js", kBuildScript);

  std::optional<std::string> manifest;
  const auto entries = bundle(&manifest);
  const auto names = test::names_of(entries);
  // The two dist files come first in either order, hence the sorting, followed by package.json and
  // package-lock.json.
  ASSERT_GE(names.size(), 4u) << ::testing::PrintToString(names);
  EXPECT_EQ(test::sorted({names[0], names[1]}), test::sorted({"index.js", "manifest.json"}));
  EXPECT_EQ(names[2], "package.json");
  EXPECT_EQ(names[3], "package-lock.json");  // written by the install, though the project has none
  // The bundled package.json is the project's text unchanged, scripts included.
  EXPECT_EQ(find(entries, "package.json")->content, package_json);  // scripts and all
  EXPECT_EQ(find(entries, "index.js")->content, "export default {};\n");
  EXPECT_EQ(manifest, std::optional<std::string>(R"({"name":"w"})"));
  // Project sources outside dist, such as build.js, are not bundled.
  EXPECT_EQ(find(entries, "build.js"), nullptr);

  EXPECT_EQ(spinners_, (std::vector<std::string>{"Building locally...", "Packing bundle..."}));
  EXPECT_TRUE(warnings_.empty());
  EXPECT_FALSE(fs::exists(project() / "node_modules"));  // the project's own tree is never touched
}

TEST_F(LocalBuildTest, TemporaryFilesAreGoneOnceTheArtifactsAre) {
  file("package.json", R"({"name":"w","scripts":{"build":"node build.js"}})");
  file("build.js", kBuildScript);
  {
    auto artifacts = build();
    ASSERT_TRUE(artifacts) << artifacts.error().message();
    // Inside this scope the artifacts are still alive, yet TMPDIR is already empty.
    EXPECT_EQ(entries_in(tmp()).size(), 0u);  // the bundle has no name, only a descriptor
  }
  expect_tmpdir_empty();
}

TEST_F(LocalBuildTest, RealNpmWithAFileDependencyUploadsTheExistingTree) {
  write_file(repo() / "lib/package.json", R"({"name":"lib","version":"1.0.0","main":"index.js"})");
  write_file(repo() / "lib/index.js", "module.exports = 42;\n");
  file("package.json",
       R"({"name":"w","version":"1.0.0","scripts":{"build":"node build.js"},"dependencies":{"lib":"file:../lib"}})");
  file("build.js", kBuildScript);
  // A real offline install, so node_modules/lib becomes a symbolic link to ../lib, which lies
  // outside the project.
  platform::SpawnOptions install;
  install.argv = {"npm", "install", "--offline", "--no-audit", "--no-fund"};
  install.cwd = project();
  install.stdin_mode = platform::Stdio::Null;
  install.stdout_mode = platform::Stdio::Pipe;
  install.stderr_mode = platform::Stdio::Pipe;
  auto installed = platform::run(install);
  ASSERT_TRUE(installed && installed->started());
  ASSERT_TRUE(installed->status.success()) << installed->stderr_text;
  ASSERT_TRUE(fs::is_symlink(project() / "node_modules/lib"));

  const auto entries = bundle();
  EXPECT_EQ(warnings_, (std::vector<std::string>{"Local or workspace dependencies detected; uploading the existing "
                                                 "node_modules, including any dev dependencies."}));
  // The link leaving the project is stored as a directory with the library's files copied in, not
  // as a link.
  const ReadEntry* lib = find(entries, "node_modules/lib");
  ASSERT_NE(lib, nullptr) << ::testing::PrintToString(test::names_of(entries));
  EXPECT_EQ(lib->type, 'd');
  const ReadEntry* code = find(entries, "node_modules/lib/index.js");
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->type, 'f');
  EXPECT_EQ(code->content, "module.exports = 42;\n");
  EXPECT_NE(find(entries, "package-lock.json"), nullptr);  // the project's own
  expect_tmpdir_empty();
}

TEST_F(LocalBuildTest, FakePnpmStoreInExistingModeIsStoredOnceWithALink) {
  file("package.json", R"({"name":"w","dependencies":{"a":"1.0.0","b":"link:../b"}})");
  file("pnpm-lock.yaml", "lockfileVersion: '9.0'\nimporters:\n  .:\n    dependencies:\n      b:\n"
                         "        version: link:../b\n");
  file("node_modules/.pnpm/a/node_modules/a/index.js", "a");
  fs::create_symlink(".pnpm/a/node_modules/a", project() / "node_modules/a");
  // The scripted install fails with /usr/bin/false, so the build succeeds only if no install is
  // run; the "link:" entry in the lockfile selects the existing tree.
  fake_package_manager("pnpm", "/usr/bin/false");

  const auto entries = bundle();
  ASSERT_EQ(fakes_.calls("pnpm").size(), 1u);  // the build only: nothing is installed
  EXPECT_EQ(fakes_.calls("pnpm")[0].argv, (Args{"--config.verify-deps-before-run=false", "run", "build"}));
  EXPECT_EQ(warnings_.size(), 1u);

  const ReadEntry* modules = find(entries, "node_modules");
  ASSERT_NE(modules, nullptr);
  EXPECT_EQ(modules->type, 'd');
  EXPECT_NE(find(entries, "pnpm-lock.yaml"), nullptr);
  // One copy of the package; whichever path listed it second is a link.
  const ReadEntry* top = find(entries, "node_modules/a");
  const ReadEntry* store = find(entries, "node_modules/.pnpm/a/node_modules/a");
  ASSERT_TRUE(top && store);
  int copies = 0;
  for (const ReadEntry& e : entries) {
    if (e.name.ends_with("/a/index.js")) ++copies;
  }
  EXPECT_EQ(copies, 1);
  // If the top-level path became the link, its target stays the relative ".pnpm/a/node_modules/a"
  // with mode 0777. Otherwise the store path is the link, and from
  // node_modules/.pnpm/a/node_modules "../../../a" leads back to node_modules/a.
  if (top->type == 'l') {
    EXPECT_EQ(top->link_target, ".pnpm/a/node_modules/a");
    EXPECT_EQ(top->mode, 0777u);
    EXPECT_EQ(store->type, 'd');
  } else {
    EXPECT_EQ(store->type, 'l');
    EXPECT_EQ(store->link_target, "../../../a");
  }
}

TEST_F(LocalBuildTest, FakePnpmCleanInstallInAPrivateDirectory) {
  file("package.json", R"({"name":"w","scripts":{"build":"x"},"dependencies":{"a":"1.0.0"}})");
  file("pnpm-lock.yaml", "lockfileVersion: '9.0'\n");
  file(".npmrc", "registry=http://127.0.0.1:9/\n");
  file("pnpm-workspace.yaml", "packages: []\n");
  const std::string log = records().string();
  // The install body records the staged package.json and directory listing into records() before
  // building a small pnpm store with one link.
  fake_package_manager(
      "pnpm", "/usr/bin/cp package.json '" + log + "/staged-package.json'; /usr/bin/ls -A > '" + log +
                  "/staged-files'; /usr/bin/mkdir -p node_modules/.pnpm/a/node_modules/a && "
                  "printf a > node_modules/.pnpm/a/node_modules/a/index.js && "
                  "/usr/bin/ln -s .pnpm/a/node_modules/a node_modules/a");

  const auto entries = bundle();
  const auto calls = fakes_.calls("pnpm");
  ASSERT_EQ(calls.size(), 2u);
  // A lockfile is present, so the install is frozen and production-only with a local virtual
  // store, run with CI=true inside the private TMPDIR.
  EXPECT_EQ(calls[1].argv, (Args{"install", "--prod", "--config.enable-global-virtual-store=false",
                                 "--config.virtual-store-dir=node_modules/.pnpm", "--frozen-lockfile"}));
  EXPECT_EQ(calls[1].env.at("CI"), "true");
  EXPECT_TRUE(calls[1].cwd.starts_with(fs::canonical(tmp()).string() + "/")) << calls[1].cwd;
  // The staged package.json drops scripts and writes its keys in sorted order; .npmrc and
  // pnpm-workspace.yaml are staged for the install but, as checked below, are not bundled.
  EXPECT_EQ(read_file(records() / "staged-package.json"), R"({"dependencies":{"a":"1.0.0"},"name":"w"})");
  EXPECT_EQ(read_file(records() / "staged-files"), ".npmrc\npackage.json\npnpm-lock.yaml\npnpm-workspace.yaml\n");
  EXPECT_TRUE(warnings_.empty());

  EXPECT_EQ(find(entries, ".npmrc"), nullptr);
  EXPECT_EQ(find(entries, "pnpm-workspace.yaml"), nullptr);
  EXPECT_NE(find(entries, "pnpm-lock.yaml"), nullptr);
  EXPECT_EQ(find(entries, "node_modules"), nullptr);  // staged trees hold no directory entries
  const ReadEntry* a = find(entries, "node_modules/a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->type, 'l');
  EXPECT_EQ(a->link_target, ".pnpm/a/node_modules/a");
  const ReadEntry* code = find(entries, "node_modules/.pnpm/a/node_modules/a/index.js");
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->content, "a");
  expect_tmpdir_empty();
  EXPECT_FALSE(fs::exists(project() / "node_modules"));
}

TEST_F(LocalBuildTest, FailedBuildReportsItsOutput) {
  struct Case {
    std::string out;
    std::string err;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"compile error\n  at x.ts:1\n", "", "compile error\n  at x.ts:1\n"},
      {"progress\n", "real error\n", "real error\n"},
      {"bad \xff byte", "", "bad \xEF\xBF\xBD byte"},
  };
  file("package.json", R"({"name":"w"})");
  // stderr is shown when it has text and stdout otherwise, and an invalid byte is replaced by
  // U+FFFD; the spinners stop at the build phase.
  for (const Case& c : cases) {
    fakes_.add("npm", FakeBehavior().exits(2).prints(c.out).prints_err(c.err));
    // Cleared for each case so the spinner check covers only that case's build.
    spinners_.clear();
    CliError error = build_error();
    EXPECT_EQ(error.kind(), CliError::Kind::Api);
    EXPECT_EQ(error::exit_code(error), 5);
    EXPECT_EQ(error.message(), "Local build failed:\n" + c.shown);
    EXPECT_EQ(error.hint(), "Ensure `npm run build` succeeds before deploying with --local-build.");
    EXPECT_EQ(spinners_, (std::vector<std::string>{"Building locally..."}));
  }
  expect_tmpdir_empty();
}

TEST_F(LocalBuildTest, BuildThatCannotStart) {
  file("package.json", R"({"name":"w"})");
  // PATH holds only the scripted directory, which has no npm, so the build cannot start and the
  // error keeps its source.
  env_.set("PATH", fakes_.bin_dir().string());  // no npm anywhere
  CliError error = build_error();
  EXPECT_EQ(error.kind(), CliError::Kind::Io);
  EXPECT_EQ(error.message(), "Failed to run `npm run build`");
  ASSERT_NE(error.source(), nullptr);
}

TEST_F(LocalBuildTest, BuildWithoutDist) {
  file("package.json", R"({"name":"w"})");
  // npm with default behaviour succeeds without creating dist, and the missing directory is
  // reported only once packing has begun.
  fakes_.add("npm");
  CliError error = build_error();
  EXPECT_EQ(error.kind(), CliError::Kind::Api);
  EXPECT_EQ(error::exit_code(error), 5);
  EXPECT_EQ(error.message(), "No dist/ directory found after build.");
  EXPECT_EQ(error.hint(), "Ensure the build produces output in dist/.");
  EXPECT_EQ(spinners_, (std::vector<std::string>{"Building locally...", "Packing bundle..."}));
  expect_tmpdir_empty();
}

TEST_F(LocalBuildTest, FailedInstallLeavesNothingBehind) {
  file("package.json", R"({"name":"w","dependencies":{"missing":"1.0.0"}})");
  fake_package_manager("npm", "printf 'E404 missing\\n' >&2; exit 1");
  CliError error = build_error();
  EXPECT_EQ(error.kind(), CliError::Kind::User);
  EXPECT_EQ(error::exit_code(error), 1);
  EXPECT_EQ(error.message(), "Production dependency install with npm failed:\nE404 missing\n");
  EXPECT_EQ(error.hint(),
            "Check the package manager error and ensure production dependencies can be installed in a clean directory "
            "before retrying deployment.");
  const auto calls = fakes_.calls("npm");
  ASSERT_EQ(calls.size(), 2u);
  // calls[0] is the build; the second call is the production install, whose stderr ends up in the
  // message.
  EXPECT_EQ(calls[1].argv, (Args{"install", "--omit=dev", "--no-audit", "--no-fund"}));
  expect_tmpdir_empty();
}

// An install directory taken away before the bundle is packed (by anything
// that took the live directory for a leftover) fails the deploy: a bundle
// packed from where it was would ship without the dependencies.
TEST_F(LocalBuildTest, AnInstallDirectoryGoneBeforeThePackingFailsTheBuild) {
  file("package.json", R"({"name":"w","dependencies":{"a":"1.0.0"}})");
  // The install writes a dependency and then deletes its own working directory ($PWD), so nothing
  // is left to pack.
  fake_package_manager("npm",
                       "/usr/bin/mkdir -p node_modules/a && printf a > node_modules/a/index.js && "
                       "/usr/bin/rm -rf \"$PWD\"");
  CliError error = build_error();
  EXPECT_EQ(error.kind(), CliError::Kind::Io);
  EXPECT_TRUE(error.message().starts_with("The production dependency directory "));
  EXPECT_TRUE(error.message().ends_with("/install was removed while the deploy ran")) << error.message();
  expect_tmpdir_empty();
}

TEST_F(LocalBuildTest, InstallThatCannotStart) {
  file("package.json", R"({"name":"w"})");
  // The build removes the package manager, so the install finds none.
  fakes_.add_script("npm", "/usr/bin/mkdir -p dist && /usr/bin/rm \"$0\"\n");
  env_.set("PATH", fakes_.bin_dir().string());  // and no other npm
  CliError error = build_error();
  EXPECT_EQ(error.kind(), CliError::Kind::IoWithHint);
  EXPECT_EQ(error.message(), "Failed to install production dependencies with npm");
  EXPECT_EQ(error.hint(), "Install npm, or make sure it is available on PATH.");
  expect_tmpdir_empty();
}

TEST_F(LocalBuildTest, StagedLinkWithAnAbsoluteTargetIsRefused) {
  file("package.json", R"({"name":"w"})");
  file("pnpm-lock.yaml", "lockfileVersion: '9.0'\n");
  // The link points inside the staged directory, but its absolute target is refused anyway.
  fake_package_manager("pnpm", "/usr/bin/mkdir -p node_modules/real && /usr/bin/ln -s \"$PWD/node_modules/real\" "
                               "node_modules/x");
  CliError error = build_error();
  EXPECT_EQ(error.kind(), CliError::Kind::User);
  EXPECT_TRUE(error.message().starts_with("Dependency link " + fs::canonical(tmp()).string() + "/brv-deps-"))
      << error.message();
  EXPECT_TRUE(error.message().ends_with("/node_modules/x points outside the production bundle."));
  EXPECT_EQ(error.hint(), "Use dependencies that can be installed inside a standalone project.");
  expect_tmpdir_empty();
}

TEST_F(LocalBuildTest, UnsupportedLockfileFailsBeforeAnyBuild) {
  file("package.json", R"({"name":"w"})");
  // yarn.lock is refused before npm runs, as the empty call list shows.
  file("yarn.lock", "");
  fakes_.add("npm");
  CliError error = build_error();
  EXPECT_EQ(error.kind(), CliError::Kind::User);
  EXPECT_EQ(error.message(), "Unsupported package-manager lockfile 'yarn.lock'.");
  EXPECT_TRUE(fakes_.calls("npm").empty());
}

TEST_F(LocalBuildTest, WithoutALockfilePnpmOnPathBuilds) {
  file("package.json", R"({"name":"w"})");
  // With no lockfile, pnpm found on PATH is chosen over npm, whose scripted install would fail.
  fake_package_manager("pnpm");
  fake_package_manager("npm", "/usr/bin/false");
  auto artifacts = build();
  ASSERT_TRUE(artifacts) << artifacts.error().message();
  EXPECT_TRUE(fakes_.calls("npm").empty());
  const auto calls = fakes_.calls("pnpm");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].argv, (Args{"--config.verify-deps-before-run=false", "run", "build"}));
  EXPECT_EQ(calls[0].cwd, fs::canonical(project()).string());
  // Without a lockfile the install cannot be frozen.
  EXPECT_EQ(calls[1].argv.back(), "--no-frozen-lockfile");
  // The scripted build writes no dist/manifest.json, so the artifacts carry no manifest.
  EXPECT_FALSE(artifacts->manifest.has_value());
}

TEST_F(LocalBuildTest, ManifestBytesTravelUnparsed) {
  file("package.json", R"({"name":"w"})");
  // The shell's printf turns \0 and \377 into a NUL byte and a 0xFF byte.
  fakes_.add_script("npm", "/usr/bin/mkdir -p dist && printf 'not json\\0\\377' > dist/manifest.json\n");
  auto artifacts = build();
  ASSERT_TRUE(artifacts) << artifacts.error().message();
  // Ten bytes: the 8 of "not json", the NUL and 0xFF; the length argument is needed because of the
  // embedded NUL.
  EXPECT_EQ(artifacts->manifest, std::optional<std::string>(std::string("not json\0\xff", 10)));
}

TEST_F(LocalBuildTest, ManifestThatCannotBeRead) {
  file("package.json", R"({"name":"w"})");
  // A directory named manifest.json exists but cannot be read as a file.
  fakes_.add_script("npm", "/usr/bin/mkdir -p dist/manifest.json\n");
  CliError error = build_error();
  EXPECT_EQ(error.kind(), CliError::Kind::Io);
  EXPECT_EQ(error.message(), "Failed to read " + (project() / "dist/manifest.json").string());
}

TEST_F(LocalBuildTest, AncestorPackageManagerNeedsASelfContainedProject) {
  // The lockfile at the repository root makes pnpm an ancestor manager, and the dependency is
  // installed only in the repository's node_modules.
  write_file(repo() / "pnpm-lock.yaml", "lockfileVersion: '9.0'\n");
  file("package.json", R"({"name":"w","dependencies":{"hoisted":"1.0.0"}})");
  write_file(repo() / "node_modules/hoisted/package.json", R"({"name":"hoisted"})");
  fake_package_manager("pnpm", "/usr/bin/false");
  CliError error = build_error();
  EXPECT_EQ(error.kind(), CliError::Kind::User);
  EXPECT_EQ(error.message(), "Cannot package workspace dependencies using ancestor package-manager metadata " +
                                 (fs::canonical(repo()) / "pnpm-lock.yaml").string() + ".");
  EXPECT_TRUE(warnings_.empty());

  // Installed in the project itself, it is packed from there.
  write_file(project() / "node_modules/hoisted/package.json", R"({"name":"hoisted"})");
  warnings_.clear();
  const auto entries = bundle();
  EXPECT_EQ(warnings_.size(), 1u);
  EXPECT_NE(find(entries, "node_modules/hoisted/package.json"), nullptr);
  EXPECT_EQ(find(entries, "pnpm-lock.yaml"), nullptr);  // the project has none of its own
}

TEST_F(LocalBuildTest, WithoutLocalBuildTheSourceArchiveIsReturned) {
  file("package.json", R"({"name":"w"})");
  file("index.js", "x");
  fakes_.add("npm");
  auto artifacts = build(false);
  ASSERT_TRUE(artifacts) << artifacts.error().message();
  EXPECT_FALSE(artifacts->is_bundle);
  EXPECT_FALSE(artifacts->manifest.has_value());
  // Without a local build only the source files are packed, npm is never run, and the only spinner
  // is the source one.
  EXPECT_EQ(test::sorted(test::names_of(test::read_tar_gz(brv::testing::read_descriptor(artifacts->archive.fd())))),
            test::sorted({"package.json", "index.js"}));
  EXPECT_EQ(spinners_, std::vector<std::string>{"Packing source..."});
  EXPECT_TRUE(fakes_.calls("npm").empty());
}

}  // namespace
}  // namespace brv::commands::workers::deploy::local_build_test
