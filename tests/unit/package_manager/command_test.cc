/*
 * Checks how package-manager commands are built and run. package_manager_command gives the base
 * argv, arg and current_dir extend it, and spawn_options turns it into platform options with an
 * environment for platform::run. install_production_dependencies picks a frozen or plain install
 * from the lockfile in the project. The run tests put only fake programs on PATH; the fakes record
 * each call's argv, working directory and environment for comparison. run_package_install reports
 * an exit, a signal or a missing program as true or false, but a program it cannot execute, or a
 * missing directory, as an error.
 */
#include "package_manager/command.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "support/fake_programs.h"
#include "support/temp_dir.h"

namespace brv::package_manager {
namespace {

namespace fs = std::filesystem;
using brv::testing::FakeBehavior;
using brv::testing::FakePrograms;
using brv::testing::TempDir;
using brv::testing::write_file;
using K = PackageManagerKind;
using Args = std::vector<std::string>;

TEST(PackageManagerCommandTest, BaseCommands) {
  // npm gets no extra arguments, no working directory and no environment until the caller adds
  // them.
  PackageManagerCommand npm = package_manager_command(K::Npm);
  EXPECT_EQ(npm.argv(), (Args{"npm"}));
  EXPECT_FALSE(npm.cwd.has_value());
  EXPECT_TRUE(npm.env.empty());

  PackageManagerCommand pnpm = package_manager_command(K::Pnpm);
  // pnpm always gets --config.verify-deps-before-run=false right after its name, before the
  // caller's arguments.
  pnpm.arg("run").arg("build");
  EXPECT_EQ(pnpm.argv(), (Args{"pnpm", "--config.verify-deps-before-run=false", "run", "build"}));
  EXPECT_TRUE(pnpm.env.empty());
}

TEST(PackageManagerCommandTest, ProductionInstallCommands) {
  struct Case {
    K kind;
    std::vector<std::string> files;
    Args argv;
    bool ci;
  };
  // Every pnpm production install keeps its virtual store under the project's node_modules and
  // ends with exactly one lockfile flag.
  const Args pnpm_install = {"pnpm", "install", "--prod", "--config.enable-global-virtual-store=false",
                             "--config.virtual-store-dir=node_modules/.pnpm"};
  auto pnpm_with = [&](const char* last) {
    Args a = pnpm_install;
    a.push_back(last);
    return a;
  };
  // pnpm freezes only with its own pnpm-lock.yaml, and npm uses ci only with package-lock.json or
  // npm-shrinkwrap.json; the other manager's lockfile counts as none. Only pnpm gets CI=true.
  const std::vector<Case> table = {
      {K::Pnpm, {"pnpm-lock.yaml"}, pnpm_with("--frozen-lockfile"), true},
      {K::Pnpm, {}, pnpm_with("--no-frozen-lockfile"), true},
      {K::Pnpm, {"package-lock.json"}, pnpm_with("--no-frozen-lockfile"), true},
      {K::Npm, {"package-lock.json"}, {"npm", "ci", "--omit=dev", "--no-audit", "--no-fund"}, false},
      {K::Npm, {"npm-shrinkwrap.json"}, {"npm", "ci", "--omit=dev", "--no-audit", "--no-fund"}, false},
      {K::Npm, {"pnpm-lock.yaml"}, {"npm", "install", "--omit=dev", "--no-audit", "--no-fund"}, false},
      {K::Npm, {}, {"npm", "install", "--omit=dev", "--no-audit", "--no-fund"}, false},
  };
  for (const Case& c : table) {
    TempDir dir;
    // The files are empty, so the choice rests only on which names exist.
    for (const auto& file : c.files) write_file(dir / file, "");
    PackageManagerCommand command = install_production_dependencies(c.kind, dir.path());
    EXPECT_EQ(command.argv(), c.argv);
    // The working directory is the path as given, not a canonical form.
    EXPECT_EQ(command.cwd, std::optional<fs::path>(dir.path()));
    if (c.ci) {
      EXPECT_EQ(command.env, (std::map<std::string, std::string>{{"CI", "true"}}));
    } else {
      EXPECT_TRUE(command.env.empty());
    }
  }
}

class PackageManagerRunTest : public ::testing::Test {
protected:
  PackageManagerRunTest() {
    // Only the fake programs are on PATH: no real package manager runs.
    env_.set("PATH", fakes_.bin_dir().string());
    // The project path contains a space, so the recorded cwd and arguments are checked against
    // such a path.
    fs::create_directories(project());
  }
  fs::path project() const { return dir_ / "my project"; }
  // Recorded working directories are compared in canonical form.
  std::string canonical_project() const { return fs::canonical(project()).string(); }

  FakePrograms fakes_;
  TempDir dir_;
  config::MapEnv env_;
};

TEST_F(PackageManagerRunTest, BuildRunsTheProgramDirectlyInTheProjectWithCapturedOutput) {
  // The expected output keeps $(id) literally: the text the fake prints comes back unchanged.
  fakes_.add("pnpm", FakeBehavior().prints("built $(id)\n").prints_err("warning\n"));
  PackageManagerCommand command = package_manager_command(K::Pnpm);
  command.arg("run").arg("build").current_dir(project());
  // The test sets the stdio modes on the returned options so both outputs are captured into
  // stdout_text and stderr_text.
  platform::SpawnOptions options = command.spawn_options(env_);
  options.stdin_mode = platform::Stdio::Null;
  options.stdout_mode = platform::Stdio::Pipe;
  options.stderr_mode = platform::Stdio::Pipe;

  auto out = platform::run(options);
  ASSERT_TRUE(out);
  ASSERT_TRUE(out->started());
  EXPECT_TRUE(out->status.success());
  EXPECT_EQ(out->stdout_text, "built $(id)\n");
  EXPECT_EQ(out->stderr_text, "warning\n");

  auto calls = fakes_.calls("pnpm");
  ASSERT_EQ(calls.size(), 1u);
  // The recorded argv omits the program name, so it starts with the flag pnpm always gets.
  EXPECT_EQ(calls[0].argv, (Args{"--config.verify-deps-before-run=false", "run", "build"}));
  EXPECT_EQ(calls[0].cwd, canonical_project());
  // The child sees PATH from env_, not the test process's own PATH.
  EXPECT_EQ(calls[0].env["PATH"], fakes_.bin_dir().string());
}

TEST_F(PackageManagerRunTest, ExitCodesAndSignalsReachTheCaller) {
  fakes_.add("npm", FakeBehavior().exits(3).prints_err("boom\n"));
  PackageManagerCommand command = package_manager_command(K::Npm);
  command.arg("run").arg("build").current_dir(project());
  platform::SpawnOptions options = command.spawn_options(env_);
  options.stdout_mode = platform::Stdio::Pipe;
  options.stderr_mode = platform::Stdio::Pipe;
  auto failed = platform::run(options);
  ASSERT_TRUE(failed && failed->started());
  EXPECT_EQ(failed->status.code, 3);
  EXPECT_EQ(failed->stderr_text, "boom\n");

  // The fake now sends SIGTERM to itself; the status reports both the signal and the shell-style
  // code 128 + 15.
  fakes_.add_script("npm", "kill -TERM $$\n");
  auto killed = platform::run(options);
  ASSERT_TRUE(killed && killed->started());
  EXPECT_EQ(killed->status.code, 128 + SIGTERM);
  EXPECT_EQ(killed->status.signal, SIGTERM);
}

TEST_F(PackageManagerRunTest, ProductionInstallRunsWithCiSetForPnpm) {
  fakes_.add("pnpm");
  fakes_.add("npm");
  // Only a pnpm lockfile exists, so pnpm runs frozen and npm falls back to a plain install.
  write_file(project() / "pnpm-lock.yaml", "");
  for (K kind : {K::Pnpm, K::Npm}) {
    platform::SpawnOptions options = install_production_dependencies(kind, project()).spawn_options(env_);
    options.stdin_mode = platform::Stdio::Null;
    options.stdout_mode = platform::Stdio::Pipe;
    options.stderr_mode = platform::Stdio::Pipe;
    auto out = platform::run(options);
    ASSERT_TRUE(out && out->started());
    EXPECT_TRUE(out->status.success());
  }
  auto pnpm = fakes_.calls("pnpm");
  ASSERT_EQ(pnpm.size(), 1u);
  EXPECT_EQ(pnpm[0].argv.back(), "--frozen-lockfile");
  EXPECT_EQ(pnpm[0].cwd, canonical_project());
  EXPECT_EQ(pnpm[0].env["CI"], "true");

  auto npm = fakes_.calls("npm");
  ASSERT_EQ(npm.size(), 1u);
  EXPECT_EQ(npm[0].argv, (Args{"install", "--omit=dev", "--no-audit", "--no-fund"}));
  EXPECT_EQ(npm[0].cwd, canonical_project());
  const char* inherited_ci = std::getenv("CI");
  // The npm command adds no CI of its own, so CI is present only when the test process already had
  // it.
  EXPECT_EQ(npm[0].env.count("CI"), inherited_ci ? 1u : 0u);
}

TEST_F(PackageManagerRunTest, PackageInstallReportsTheExitStatus) {
  struct Case {
    std::string script;
    bool installed;
  };
  // Any nonzero exit, including 127 and death by SIGKILL, counts as a failed install (false)
  // rather than an error.
  const std::vector<Case> table = {
      {"exit 0\n", true},
      {"exit 1\n", false},
      {"exit 127\n", false},
      {"kill -KILL $$\n", false},
  };
  for (const Case& c : table) {
    // Each round replaces the fake's script while the recorded calls accumulate, giving one call
    // per case.
    fakes_.add_script("pnpm", c.script);
    auto installed = run_package_install(K::Pnpm, project(), env_);
    ASSERT_TRUE(installed) << installed.error().message();
    EXPECT_EQ(*installed, c.installed) << c.script;
  }
  auto calls = fakes_.calls("pnpm");
  ASSERT_EQ(calls.size(), table.size());
  for (const auto& call : calls) {
    // run_package_install passes only "install", with no flag that depends on a lockfile.
    EXPECT_EQ(call.argv, (Args{"install"}));
    EXPECT_EQ(call.cwd, canonical_project());
  }
}

TEST_F(PackageManagerRunTest, PackageInstallDiscardsOutputAndInheritsInput) {
  const fs::path fds = dir_ / "fds";
  // The shell may redirect its own descriptors while running a command with
  // a redirection, so the links are read in command substitutions.
  fakes_.add_script("npm", "fds=$(/usr/bin/readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                           "echo \"$fds\" > '" + fds.string() + "'\necho noise\necho noise >&2\n");
  auto installed = run_package_install(K::Npm, project(), env_);
  ASSERT_TRUE(installed);
  EXPECT_TRUE(*installed);
  char own_stdin[4096] = {};
  // The buffer size minus one keeps a final zero byte, because readlink does not terminate the
  // string it writes.
  ASSERT_GT(::readlink("/proc/self/fd/0", own_stdin, sizeof own_stdin - 1), 0);
  // The child's stdin is the test's own, while its stdout and stderr both point at /dev/null, so
  // the echoed noise is dropped.
  EXPECT_EQ(brv::testing::read_file(fds), std::string(own_stdin) + "\n/dev/null\n/dev/null\n");
}

TEST_F(PackageManagerRunTest, MissingPackageManagerIsAFailedInstall) {
  fakes_.add("npm");
  // Only npm is on PATH, so pnpm is missing; that counts as a failed install, not an error.
  auto installed = run_package_install(K::Pnpm, project(), env_);
  ASSERT_TRUE(installed) << installed.error().message();
  EXPECT_FALSE(*installed);
}

TEST_F(PackageManagerRunTest, PackageInstallThatCannotStartIsAnError) {
  fakes_.add("pnpm");
  ::chmod((fakes_.bin_dir() / "pnpm").c_str(), 0644);
  // With mode 0644 the fake cannot be executed, so starting it fails with os error 13; that is an
  // error with a hint to install the program.
  auto not_executable = run_package_install(K::Pnpm, project(), env_);
  ASSERT_FALSE(not_executable);
  EXPECT_EQ(not_executable.error().kind(), CliError::Kind::IoWithHint);
  EXPECT_EQ(not_executable.error().message(), "Failed to run pnpm install");
  EXPECT_EQ(not_executable.error().hint(), "Install pnpm, or make sure it is available on PATH.");
  ASSERT_NE(not_executable.error().source(), nullptr);
  EXPECT_NE(not_executable.error().source()->text().find("os error 13"), std::string::npos);

  fakes_.add("npm");
  // A missing working directory also fails before the program starts, so no call is recorded.
  auto missing_dir = run_package_install(K::Npm, dir_ / "missing", env_);
  ASSERT_FALSE(missing_dir);
  EXPECT_EQ(missing_dir.error().message(), "Failed to run npm install");
  EXPECT_EQ(missing_dir.error().hint(), "Install npm, or make sure it is available on PATH.");
  EXPECT_TRUE(fakes_.calls("npm").empty());
}

}  // namespace
}  // namespace brv::package_manager
