// `brv workers deploy --local-build` end to end: the project is built with
// real npm (offline) or a fake package manager, the production bundle and
// the manifest are uploaded, no server build runs, and no temporary file is
// left behind whatever the outcome.
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <signal.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

#include "e2e/workers/deploy/workers_deploy_e2e.h"
#include "support/child_wait.h"
#include "support/fake_programs.h"
#include "support/lock_rules.h"
#include "support/wait_for.h"

namespace brv::testing {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

const char* const kBuildScript =
    "const fs = require('fs');\n"
    "fs.mkdirSync('dist', {recursive: true});\n"
    "fs.writeFileSync('dist/index.js', 'export default {};\\n');\n"
    "fs.writeFileSync('dist/manifest.json', '{\"name\":\"w\"}');\n";

const char* const kPackageJson = R"({"name":"w","version":"1.0.0","private":true,"scripts":{"build":"node build.js"}})";

// The entry names of a gzip-compressed tar archive, in order.
std::vector<std::string> archive_names(const std::string& bytes) {
  std::vector<std::string> names;
  struct archive* a = archive_read_new();
  archive_read_support_filter_gzip(a);
  archive_read_support_format_tar(a);
  if (archive_read_open_memory(a, bytes.data(), bytes.size()) == ARCHIVE_OK) {
    struct archive_entry* entry = nullptr;
    while (archive_read_next_header(a, &entry) == ARCHIVE_OK) names.emplace_back(archive_entry_pathname(entry));
  }
  archive_read_free(a);
  return names;
}

// Lets a held install go when the test leaves its scope.
struct HeldInstallRelease {
  fs::path path;
  ~HeldInstallRelease() { write_file(path, ""); }
};

class WorkersDeployLocalBuildTest : public WorkersDeployE2eTest {
protected:
  WorkersDeployLocalBuildTest() {
    fs::create_directories(tmp());
    options_.env.push_back({"TMPDIR", tmp().string()});
    options_.env.push_back({"npm_config_offline", "true"});
    options_.env.push_back({"npm_config_update_notifier", "false"});
    write_file(sandbox_.work() / "package.json", kPackageJson);
    write_file(sandbox_.work() / "build.js", kBuildScript);
    server_.route("POST", kCreatePath, FakeResponse::json(200, create_answer(manifest_target())));
  }

  fs::path tmp() const { return sandbox_.root() / "tmp"; }
  std::vector<std::string> tmp_entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(tmp())) names.push_back(entry.path().filename().string());
    return names;
  }

  ProcessResult deploy_with(FakePrograms& fakes) {
    BrvRunOptions options = options_;
    options.path_prepend.push_back(fakes.bin_dir());
    return run({"workers", "deploy", "--local-build", "--name", "n"}, options);
  }

  // An npm whose build makes dist at once and whose install, in the
  // production dependency directory, leaves a file there, says it started
  // and then holds until the test lets it go; it says when it has ended.
  void add_held_npm(FakePrograms& fakes) const {
    fakes.add_script("npm", "case \"$*\" in *build*) /usr/bin/mkdir -p dist && printf x > dist/index.js ;;\n"
                            "*) /usr/bin/mkdir -p node_modules/dep && printf x > node_modules/dep/index.js\n"
                            "   : > '" + (sandbox_.root() / "install-started").string() + "'\n"
                            "   i=0; while [ ! -e '" + release_path().string() + "' ] && [ $i -lt 1200 ]; do\n"
                            "     /usr/bin/sleep 0.05; i=$((i+1)); done\n"
                            "   : > '" + (sandbox_.root() / "install-ended").string() + "' ;;\n"
                            "esac\n");
  }
  fs::path release_path() const { return sandbox_.root() / "install-released"; }
  // Waits until the held install (add_held_npm) has started.
  bool held_install_started() const {
    return wait_for([&] { return fs::exists(sandbox_.root() / "install-started"); },
                    std::chrono::seconds(30) * kSanitizerSlowdown);
  }
  // An npm whose build makes dist and whose install puts the dependency
  // `dependency` in node_modules at once.
  static void add_quick_npm(FakePrograms& fakes, const std::string& dependency) {
    fakes.add_script("npm", "case \"$*\" in *build*) /usr/bin/mkdir -p dist && printf x > dist/index.js ;;\n"
                            "*) /usr/bin/mkdir -p node_modules/" + dependency + " && printf x > node_modules/" +
                                dependency + "/index.js ;;\n"
                            "esac\n");
  }
  // Starts a deploy whose held install (add_held_npm) is on `options`' PATH,
  // sends it `sig` once the install has started, lets the install go and
  // waits for both; `status` is how the deploy ended. Call it through
  // ASSERT_NO_FATAL_FAILURE.
  void interrupt_held_deploy(int sig, const BrvRunOptions& options, std::optional<platform::ExitStatus>& status) {
    for (const char* name : {"install-started", "install-released", "install-ended"}) fs::remove(sandbox_.root() / name);
    platform::Spawned started = sandbox_.spawn({"workers", "deploy", "--local-build", "--name", "n"}, options);
    ASSERT_TRUE(started.ok());
    // Gone first on a failed assertion, so that the run can end.
    const HeldInstallRelease release_on_exit{release_path()};
    ASSERT_TRUE(held_install_started()) << "the install never started";
    ASSERT_EQ(tmp_entries().size(), 1u);
    EXPECT_EQ(tmp_entries()[0].rfind("brv-deps-", 0), 0u) << tmp_entries()[0];

    started.child->kill(sig);
    status = wait_with_deadline(*started.child);
    ASSERT_TRUE(release_held_install()) << "the held install did not end";
    ASSERT_TRUE(status) << "the interrupted deploy did not end";
  }
  // Lets the held install go and waits until it has ended.
  bool release_held_install() const {
    write_file(release_path(), "");
    return wait_for([&] { return fs::exists(sandbox_.root() / "install-ended"); }, std::chrono::seconds(30));
  }
};

TEST_F(WorkersDeployLocalBuildTest, RealNpmBundleAndManifestAreUploadedWithoutAServerBuild) {
  auto out = run({"workers", "deploy", "--local-build", "--name", "n", "--plain"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(paths(), (Paths{kCreatePath, kUploadPath, kManifestUploadPath, kFetchPath}));
  EXPECT_EQ(server_.requests_to(kCreatePath)[0].body, R"({"name":"n","uploadType":"bundle"})");

  const LoggedRequest bundle = server_.requests_to(kUploadPath)[0];
  ASSERT_EQ(bundle.parts.size(), 3u);
  EXPECT_EQ(bundle.parts[2].file_name, "archive.tar.gz");
  const auto names = archive_names(bundle.parts[2].content);
  ASSERT_GE(names.size(), 4u) << ::testing::PrintToString(names);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.begin() + 2), (std::set<std::string>{"index.js", "manifest.json"}));
  EXPECT_EQ(names[2], "package.json");
  EXPECT_EQ(names[3], "package-lock.json");

  const LoggedRequest manifest = server_.requests_to(kManifestUploadPath)[0];
  EXPECT_EQ(manifest.header("authorization"), std::nullopt);
  ASSERT_EQ(manifest.parts.size(), 2u);
  EXPECT_EQ(manifest.parts[0].name, "m");
  EXPECT_EQ(manifest.parts[1].name, "file");
  EXPECT_EQ(manifest.parts[1].content, R"({"name":"w"})");

  EXPECT_EQ(server_.requests_to(kFetchPath)[0].body,
            std::string(R"({"workerId":")") + kWorkerId + R"(","markDeploymentComplete":true})");
  EXPECT_EQ(tmp_entries(), std::vector<std::string>{});
}

TEST_F(WorkersDeployLocalBuildTest, AManifestWithoutItsUploadTargetFailsBeforeAnyUpload) {
  server_.route("POST", kCreatePath, FakeResponse::json(200, create_answer()));
  auto out = run({"workers", "deploy", "--local-build", "--name", "n"});
  EXPECT_EQ(out.exit_code, 5);
  EXPECT_NE(out.err.find("error: The server did not provide an upload target for the worker manifest.\n"
                         "  hint: Update the target Brivel environment before deploying this alpha worker.\n"),
            std::string::npos)
      << out.err;
  EXPECT_EQ(paths(), (Paths{kCreatePath}));
  EXPECT_EQ(tmp_entries(), std::vector<std::string>{});
}

TEST_F(WorkersDeployLocalBuildTest, ABundleWithoutManifestSkipsTheManifestUpload) {
  write_file(sandbox_.work() / "build.js",
             "require('fs').mkdirSync('dist',{recursive:true});require('fs').writeFileSync('dist/index.js','');\n");
  auto out = run({"workers", "deploy", "--local-build", "--name", "n", "--plain"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(paths(), (Paths{kCreatePath, kUploadPath, kFetchPath}));
}

TEST_F(WorkersDeployLocalBuildTest, FailuresLeaveNoTemporaryFileAndMakeNoRequest) {
  struct Case {
    std::string name;
    std::string script;  // the fake npm's shell body
    std::string extra_file;
    int exit_code;
    std::string error;
  } cases[] = {
      {"build writes stdout only", "case \"$*\" in *build*) echo 'tsc: 2 errors'; exit 2;; esac", "", 5,
       "error: Local build failed:\ntsc: 2 errors\n\n  hint: Ensure `npm run build` succeeds before deploying with "
       "--local-build.\n"},
      {"no dist", ":", "", 5, "error: No dist/ directory found after build.\n"},
      {"install fails",
       "case \"$*\" in *build*) /usr/bin/mkdir -p dist ;; *) echo 'E404 missing' >&2; exit 1;; esac", "", 1,
       "error: Production dependency install with npm failed:\nE404 missing\n"},
      {"yarn lockfile", "/usr/bin/touch built-anyway", "yarn.lock", 1,
       "error: Unsupported package-manager lockfile 'yarn.lock'.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePrograms fakes;
    fakes.add_script("npm", c.script + "\n");
    fs::remove_all(sandbox_.work() / "dist");
    fs::remove(sandbox_.work() / "yarn.lock");
    if (!c.extra_file.empty()) write_file(sandbox_.work() / c.extra_file, "");
    auto out = deploy_with(fakes);
    EXPECT_EQ(out.exit_code, c.exit_code) << out.err;
    EXPECT_NE(out.err.find(c.error), std::string::npos) << out.err;
    EXPECT_EQ(tmp_entries(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(sandbox_.work() / "built-anyway"));
  }
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(WorkersDeployLocalBuildTest, ADistLinkToItsParentIsPackedAndTheDeployEnds) {
  FakePrograms fakes;
  fakes.add_script("npm", "case \"$*\" in *build*) /usr/bin/mkdir -p dist && printf x > dist/index.js && "
                          "/usr/bin/ln -s .. dist/up ;; esac\n");
  auto out = deploy_with(fakes);
  ASSERT_EQ(out.exit_code, 0) << out.err;
  const auto names = archive_names(server_.requests_to(kUploadPath)[0].parts.back().content);
  EXPECT_NE(std::find(names.begin(), names.end(), "index.js"), names.end()) << ::testing::PrintToString(names);
  EXPECT_EQ(tmp_entries(), std::vector<std::string>{});
}

// A directory of the user's in TMPDIR whose name merely looks like a
// dependency directory's stays, with what it holds.
TEST_F(WorkersDeployLocalBuildTest, AUsersDirectoryNamedLikeADependencyDirectoryStays) {
  write_file(tmp() / "brv-deps-MyWork" / "notes", "mine");
  FakePrograms fakes;
  fakes.add_script("npm", "case \"$*\" in *build*) /usr/bin/mkdir -p dist && printf x > dist/index.js ;; esac\n");
  auto out = deploy_with(fakes);
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(read_file(tmp() / "brv-deps-MyWork" / "notes"), "mine");
  EXPECT_EQ(tmp_entries(), std::vector<std::string>{"brv-deps-MyWork"});
}

// Some supervisors and shells start programs with SIGCHLD ignored, which
// survives exec; the build and the install are still waited for.
TEST_F(WorkersDeployLocalBuildTest, AStartWithSigchldIgnoredStillWaitsForTheBuildAndTheInstall) {
  FakePrograms fakes;
  fakes.add_script("npm", "case \"$*\" in *build*) /usr/bin/mkdir -p dist && printf x > dist/index.js ;; esac\n");
  BrvRunOptions options = options_;
  options.path_prepend.push_back(fakes.bin_dir());
  options.launcher = {"/usr/bin/env", "--ignore-signal=CHLD"};
  auto out = run({"workers", "deploy", "--local-build", "--name", "n"}, options);
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(server_.requests_to(kCreatePath).size(), 1u);
  EXPECT_EQ(tmp_entries(), std::vector<std::string>{});
}

// A deploy killed outright during the production install leaves its
// dependency directory, which the next deploy sweeps; one ended by SIGQUIT
// (Ctrl+\), SIGINT, SIGTERM or SIGHUP removes it itself.
TEST_F(WorkersDeployLocalBuildTest, AnInterruptedInstallLeavesNoDependencyDirectoryBehind) {
  keep_core_dumps_off();
  FakePrograms fakes;
  add_held_npm(fakes);
  BrvRunOptions options = options_;
  options.path_prepend.push_back(fakes.bin_dir());
  for (int sig : {SIGKILL, SIGQUIT, SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    fs::remove(project_file());  // left by the deploy that went through
    std::optional<platform::ExitStatus> status;
    ASSERT_NO_FATAL_FAILURE(interrupt_held_deploy(sig, options, status));
    EXPECT_EQ(status->signal, sig);
    if (sig == SIGKILL) {
      EXPECT_EQ(tmp_entries().size(), 1u) << "nothing could remove it";
      auto next = run({"workers", "deploy", "--local-build", "--name", "n"}, options);
      EXPECT_EQ(next.exit_code, 0) << next.err;
    }
    EXPECT_EQ(tmp_entries(), std::vector<std::string>{});
  }
  EXPECT_EQ(server_.requests_to(kUploadPath).size(), 1u);
}

// Where TMPDIR is on a file system that locks as an NFS client does (no
// lock on a directory), the dependency directory is made all the same, and
// one a killed deploy left goes with the next deploy; where it locks
// nothing at all, the deploy still works.
TEST_F(WorkersDeployLocalBuildTest, TheDependencyDirectoryWorksWhateverLocksTheFileSystemTakes) {
  FakePrograms fakes;
  add_held_npm(fakes);
  BrvRunOptions options = options_;
  options.path_prepend.push_back(fakes.bin_dir());
  for (auto& change : lock_rules_environment(LockRules::Nfs)) options.env.push_back(change);
  const fs::path log = sandbox_.root() / "rules.log";
  for (auto& change : rules_log_environment(log)) options.env.push_back(change);
  std::optional<platform::ExitStatus> killed;
  ASSERT_NO_FATAL_FAILURE(interrupt_held_deploy(SIGKILL, options, killed));
  ASSERT_EQ(tmp_entries().size(), 1u) << "nothing could remove it";
  auto next = run({"workers", "deploy", "--local-build", "--name", "n"}, options);
  ASSERT_EQ(next.exit_code, 0) << next.err;
  EXPECT_EQ(tmp_entries(), std::vector<std::string>{});

  fs::remove(project_file());
  BrvRunOptions unlocked = options_;
  unlocked.path_prepend.push_back(fakes.bin_dir());
  for (auto& change : lock_rules_environment(LockRules::None)) unlocked.env.push_back(change);
  for (auto& change : rules_log_environment(log)) unlocked.env.push_back(change);
  auto without_locks = run({"workers", "deploy", "--local-build", "--name", "n"}, unlocked);
  ASSERT_EQ(without_locks.exit_code, 0) << without_locks.err;
  EXPECT_EQ(tmp_entries(), std::vector<std::string>{});
  EXPECT_TRUE(rules_log_shows(log, "flock", "nfs")) << "NFS's lock rules were not in force";
  EXPECT_TRUE(rules_log_shows(log, "flock", "none")) << "the refused locks were not in force";
}

// A deploy whose file system refused it a lock is held in its production
// install while another deploy, whose locks work, runs beside it in the
// same TMPDIR: the second cannot prove the first's dependency directory
// dead and leaves it, and the first ships its dependencies.
TEST_F(WorkersDeployLocalBuildTest, ADependencyDirectoryMadeWithoutItsLockIsNeverSweptWhileInUse) {
  FakePrograms held_fakes;
  add_held_npm(held_fakes);
  BrvRunOptions held = options_;
  held.path_prepend.push_back(held_fakes.bin_dir());
  const fs::path log = sandbox_.root() / "rules.log";
  for (auto& change : lock_rules_environment(LockRules::None)) held.env.push_back(change);
  for (auto& change : rules_log_environment(log)) held.env.push_back(change);
  platform::Spawned first = sandbox_.spawn({"workers", "deploy", "--local-build", "--name", "n"}, held);
  ASSERT_TRUE(first.ok());
  const HeldInstallRelease release_on_exit{release_path()};
  ASSERT_TRUE(held_install_started()) << "the install never started";
  const std::vector<std::string> in_use = tmp_entries();
  ASSERT_EQ(in_use.size(), 1u);

  FakePrograms quick_fakes;
  add_quick_npm(quick_fakes, "other");
  BrvRunOptions beside = options_;
  beside.path_prepend.push_back(quick_fakes.bin_dir());
  beside.cwd = sandbox_.root() / "beside";
  write_file(beside.cwd / "package.json", kPackageJson);
  auto second = run({"workers", "deploy", "--local-build", "--name", "n"}, beside);
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(tmp_entries(), in_use) << "the live dependency directory was swept";

  ASSERT_TRUE(release_held_install()) << "the held install did not end";
  const auto status = wait_with_deadline(*first.child);
  ASSERT_TRUE(status) << "the first deploy did not end";
  EXPECT_EQ(status->code, 0);
  const auto uploads = server_.requests_to(kUploadPath);
  ASSERT_EQ(uploads.size(), 2u);
  const auto names = archive_names(uploads[1].parts.back().content);
  EXPECT_NE(std::find(names.begin(), names.end(), "node_modules/dep/index.js"), names.end())
      << "the first deploy shipped without its dependencies";
  EXPECT_TRUE(rules_log_shows(log, "flock", "none")) << "the refused locks were not in force";
  // Made without its lock, it went with its run all the same.
  EXPECT_EQ(tmp_entries(), std::vector<std::string>{});
}

// Where the system refuses statx, or the file system keeps no birth times,
// the dependency directory is made all the same and goes with its run.
TEST_F(WorkersDeployLocalBuildTest, TheDependencyDirectoryWorksWithoutBirthTimes) {
  FakePrograms fakes;
  add_quick_npm(fakes, "dep");
  for (StatxRules rules : {StatxRules::Refused, StatxRules::Unborn}) {
    SCOPED_TRACE(statx_rules_name(rules));
    fs::remove(project_file());
    const fs::path log = sandbox_.root() / ("statx-" + statx_rules_name(rules) + ".log");
    BrvRunOptions options = options_;
    options.path_prepend.push_back(fakes.bin_dir());
    for (auto& change : statx_rules_environment(rules)) options.env.push_back(change);
    for (auto& change : rules_log_environment(log)) options.env.push_back(change);
    auto out = run({"workers", "deploy", "--local-build", "--name", "n"}, options);
    ASSERT_EQ(out.exit_code, 0) << out.err;
    EXPECT_TRUE(rules_log_shows(log, "statx", statx_rules_name(rules))) << "the statx rules were not in force";
    EXPECT_EQ(tmp_entries(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace brv::testing
