// `brv workers customblocks quickstart` and `dev` against the fake service,
// the machine's real npx running a stand-in of the dev shell package, and
// fake runners on PATH.

#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "support/dev_shell_stub.h"
#include "support/fake_programs.h"
#include "support/raw_tar.h"
#include "e2e/workers/workers_e2e.h"

namespace brv::testing {
namespace {

namespace fs = std::filesystem;

// The worker ID that the build route returns. It is echoed back through the recovery request, the
// printed results, workers.json and the recovery warning.
constexpr const char* kQuickstartWorker = "3f1c2b7a-9d84-4e6b-a1c0-5b2d7e9f4a31";
constexpr const char* kQuickstartRecoveryPath = "/api/v3/workersDownloadSource";
constexpr const char* kQuickstartBuildPath = "/api/v3/workersCreateWorkerFromTemplate";

// Each run appends the offline npx environment, and the runners that tests place on PATH through
// with_path come from fakes_.
class CustomBlocksE2eTest : public WorkersE2eTest {
protected:
  CustomBlocksE2eTest() {
    for (const auto& [name, value] : offline_npx_environment()) options_.env.push_back({name, value});
  }

  // The run environment with PATH replaced.
  BrvRunOptions with_path(const std::string& path) const {
    // Works on a copy, so options_ keeps its defaults for later runs in the same test.
    BrvRunOptions options = options_;
    options.env.push_back({"PATH", path});
    return options;
  }

  // With ok false the build still returns a worker ID, which the failure message names.
  void route_build(bool ok) {
    server_.route("POST", kQuickstartBuildPath,
                  FakeResponse::json(200, std::string(R"({"result":{"ok":)") + (ok ? "true" : "false") +
                                              R"(,"workerId":")" + kQuickstartWorker + R"("}})"));
  }

  // The download URL points back at the fake server, which serves a gzipped tar holding
  // package.json. A successful quickstart therefore finds that file in the destination. spaceId
  // becomes the printed workspaceId.
  void route_recovery(const std::string& workspace) {
    server_.route("POST", kQuickstartRecoveryPath,
                  FakeResponse::json(200, std::string(R"({"workerId":")") + kQuickstartWorker + R"(","spaceId":")" +
                                              workspace + R"(","downloadUrl":")" + server_.url("/source.tar.gz") +
                                              R"("})"));
    server_.route("GET", "/source.tar.gz",
                  FakeResponse::text(200, gzip(RawTar().file("package.json", R"({"name":"block"})").bytes())));
  }

  FakePrograms fakes_;
};

// ---- dev

TEST_F(CustomBlocksE2eTest, DevRunsTheDevShellThroughNpxAndHandsOnItsExitCode) {
  const fs::path worker = sandbox_.work() / "w";
  const fs::path argv_file = sandbox_.root() / "argv.json";
  // The test expects this stub to record its arguments as JSON in argv_file and to exit with 3.
  install_dev_shell_stub(worker, recording_stub_script(argv_file, 3));

  // The dev options --port and --json are forwarded along with everything after "--". "a b" stays
  // one argument, as the recorded argv shows.
  auto out = run({"workers", "customblocks", "dev", "./w", "--port", "4000", "--json", "--", "--inspect", "a b"});
  EXPECT_EQ(out.exit_code, 3) << out.err;
  // The echo on standard error joins arguments with spaces, so "a b" appears unquoted even though
  // the runner got it as one argument. It names the canonical worker directory.
  EXPECT_EQ(nlohmann::json::parse(read_file(argv_file)),
            nlohmann::json({"--port", "4000", "--json", "--inspect", "a b"}));
  // The echo is the only line: the exit code is handed on without a word.
  EXPECT_EQ(out.err, "Running npx --yes @duzidave/ruzuvu-zideri-ved-eduzu --port 4000 --json --inspect a b in " +
                         fs::canonical(worker).string() + "\n");
  EXPECT_EQ(out.out, "");
}

TEST_F(CustomBlocksE2eTest, DevEndingWellEndsWell) {
  const fs::path worker = sandbox_.work() / "w";
  install_dev_shell_stub(worker, "process.stdout.write('ready\\n');\n");
  BrvRunOptions options = options_;
  // Running inside the worker with no path argument makes the current directory the worker, and
  // the echo then has no " in <dir>" suffix.
  options.cwd = worker;
  auto out = run({"workers", "customblocks", "dev"}, options);
  EXPECT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, "ready\n");
  // Without PATH no directory is named.
  EXPECT_EQ(out.err, "Running npx --yes @duzidave/ruzuvu-zideri-ved-eduzu\n");
}

TEST_F(CustomBlocksE2eTest, APnpmProjectRunsPnpmDlxInTheCurrentDirectory) {
  const fs::path worker = sandbox_.work() / "w";
  // The pnpm lockfile makes the runner "pnpm dlx" instead of "npx --yes".
  write_file(worker / "pnpm-lock.yaml", "lockfileVersion: '9.0'\n");
  fs::create_directories(worker / ".git");
  fakes_.add("pnpm");
  // The fake pnpm has to be reachable on PATH for the lockfile's choice to be used.
  BrvRunOptions options = with_path(fakes_.path_with("/usr/local/bin:/usr/bin:/bin"));
  options.cwd = worker;
  auto out = run({"workers", "customblocks", "dev", "--", "-v"}, options);
  EXPECT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.err, "Running pnpm dlx @duzidave/ruzuvu-zideri-ved-eduzu -v\n");
  const auto calls = fakes_.calls("pnpm");
  ASSERT_EQ(calls.size(), 1u);
  // Arguments after "--" follow the package name directly, with no extra flags from dev.
  EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"dlx", kDevShellPackageName, "-v"}));
  // The runner starts in the resolved worker directory, so the path is compared in canonical form.
  EXPECT_EQ(calls[0].cwd, fs::canonical(worker).string());
}

TEST_F(CustomBlocksE2eTest, OnlyNpxCmdOnThePathRunsIt) {
  const fs::path worker = sandbox_.work() / "w";
  fs::create_directories(worker / ".git");
  // Only npx.cmd exists on PATH, and the command still finds and runs it.
  fakes_.add("npx.cmd", FakeBehavior().exits(0));
  auto out = run({"workers", "customblocks", "dev", "w", "--port", "3000"}, with_path(fakes_.bin_dir().string()));
  EXPECT_EQ(out.exit_code, 0) << out.err;
  const auto calls = fakes_.calls("npx.cmd");
  ASSERT_EQ(calls.size(), 1u);
  // Gets the same arguments as plain npx would: "--yes", the package, then the forwarded port.
  EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"--yes", kDevShellPackageName, "--port", "3000"}));
  EXPECT_EQ(calls[0].cwd, fs::canonical(worker).string());
  // The echo names the runner by its plain name.
  EXPECT_EQ(out.err.rfind("Running npx --yes ", 0), 0u) << out.err;
}

// PATH holds only the empty fake bin directory, so no runner can be found.
TEST_F(CustomBlocksE2eTest, DevRefusals) {
  fs::create_directories(sandbox_.work() / "w" / ".git");
  write_file(sandbox_.work() / "file", "x");
  struct Case {
    std::vector<std::string> args;
    std::string path;
    int exit_code;
    std::string err;
  };
  // The first case prints the echo before failing with exit 1, so the runner lookup comes after
  // the echo. The other two fail the directory check with exit 5 and print no echo.
  const std::vector<Case> cases = {
      {{"w"},
       fakes_.bin_dir().string(),
       1,
       "Running npx --yes @duzidave/ruzuvu-zideri-ved-eduzu in " + fs::canonical(sandbox_.work() / "w").string() +
           "\nerror: Could not find npx.\n  hint: Install Node.js (which provides npx): https://nodejs.org/\n"},
      {{"./nope"},
       fakes_.bin_dir().string(),
       5,
       "error: Worker directory not found: ./nope\n  hint: Provide a valid path to a worker directory.\n"},
      {{"file"},
       fakes_.bin_dir().string(),
       5,
       "error: Path is not a directory: file\n  hint: Provide a path to a worker directory, not a file.\n"},
  };
  for (const Case& c : cases) {
    // Failures are labelled by the case's first argument.
    SCOPED_TRACE(c.args.front());
    std::vector<std::string> argv = {"workers", "customblocks", "dev"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto out = run(argv, with_path(c.path));
    EXPECT_EQ(out.exit_code, c.exit_code);
    EXPECT_EQ(out.err, c.err);
    EXPECT_EQ(out.out, "");
  }
  // None of the dev runs contact the fake service.
  EXPECT_EQ(server_.request_count(), 0u);
}

// ---- quickstart

TEST_F(CustomBlocksE2eTest, QuickstartBuildsTheWorkerAndDownloadsItsSource) {
  route_build(true);
  route_recovery("ws-1");
  // "tpl" is the template and "proj" the destination. Without --name the template also serves as
  // the name, as the request body shows.
  auto out = run({"workers", "customblocks", "quickstart", "tpl", "proj", "--json"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  const fs::path proj = sandbox_.work() / "proj";
  // With --json the result is an indented object with workerId, workspaceId and path.
  EXPECT_EQ(out.out, std::string("{\n  \"workerId\": \"") + kQuickstartWorker + "\",\n  \"workspaceId\": \"ws-1\",\n" +
                         "  \"path\": \"" + proj.string() + "\"\n}\n");

  const auto build = server_.requests_to(kQuickstartBuildPath);
  ASSERT_EQ(build.size(), 1u);
  EXPECT_EQ(build[0].body, R"({"name":"tpl","template":"tpl"})");
  EXPECT_EQ(build[0].header("authorization"), "Bearer tok-1");
  ASSERT_EQ(server_.requests_to(kQuickstartRecoveryPath).size(), 1u);
  // The recovery request carries only the worker ID from the build response, so it must come after
  // the build.
  EXPECT_EQ(server_.requests_to(kQuickstartRecoveryPath)[0].body, std::string(R"({"workerId":")") + kQuickstartWorker + R"("})");
  EXPECT_EQ(read_file(proj / "package.json"), R"({"name":"block"})");
  // workers.json sits next to the downloaded source and records both the worker and the workspace
  // ID.
  const auto config = nlohmann::json::parse(read_file(proj / "workers.json"));
  EXPECT_EQ(config["workerId"], kQuickstartWorker);
  EXPECT_EQ(config["workspaceId"], "ws-1");
}

TEST_F(CustomBlocksE2eTest, QuickstartNamesTheWorkerAndPrintsPlainOrTableResults) {
  route_build(true);
  route_recovery("ws-1");
  auto plain = run({"workers", "customblocks", "quickstart", "tpl", "one", "--name", "My block"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  // Without --json and off a terminal, the result is one tab-separated line: worker, workspace,
  // path.
  EXPECT_EQ(plain.out, std::string(kQuickstartWorker) + "\tws-1\t" + (sandbox_.work() / "one").string() + "\n");
  // --name replaces the template as the worker name, while the template field stays "tpl".
  EXPECT_EQ(server_.requests_to(kQuickstartBuildPath).back().body, R"({"name":"My block","template":"tpl"})");

  // On a terminal: the success line on standard error, nothing on standard output.
  auto pty = sandbox_.start_pty({"workers", "customblocks", "quickstart", "tpl", "two"}, options_);
  // On a pseudo-terminal the result is a sentence. The terminal turns "\n" into "\r\n", so that is
  // what is searched for.
  EXPECT_EQ(pty->wait_exit(), 0);
  EXPECT_NE(pty->output().find(std::string("Built worker ") + kQuickstartWorker + " and downloaded its source to " +
                               (sandbox_.work() / "two").string() + "\r\n"),
            std::string::npos)
      << pty->output();
}

TEST_F(CustomBlocksE2eTest, WithoutADirectoryTheEmptyWorkingDirectoryIsTheDestination) {
  route_build(true);
  route_recovery("ws-1");
  const fs::path here = sandbox_.work() / "here";
  fs::create_directories(here);
  BrvRunOptions options = options_;
  options.cwd = here;
  auto out = run({"workers", "customblocks", "quickstart", "tpl"}, options);
  ASSERT_EQ(out.exit_code, 0) << out.err;
  // With no destination argument the path printed is the canonical working directory.
  EXPECT_EQ(out.out, std::string(kQuickstartWorker) + "\tws-1\t" + fs::canonical(here).string() + "\n");
  EXPECT_EQ(read_file(here / "package.json"), R"({"name":"block"})");

  // A working directory that holds something is refused before any request.
  const std::size_t requests = server_.request_count();
  // The directory now holds the downloaded source, so the second run is refused. The unchanged
  // request count shows that the refusal happens before any request.
  auto again = run({"workers", "customblocks", "quickstart", "tpl"}, options);
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_EQ(again.err,
            "error: Download destination must be a new or empty directory, not a symlink.\n"
            "  hint: Choose an empty directory with --dir.\n");
  EXPECT_EQ(server_.request_count(), requests);
}

TEST_F(CustomBlocksE2eTest, AParentComponentIsRefusedBeforeAnyRequest) {
  // The '..' component is refused as typed, before the path is resolved and before any request.
  auto out = run({"workers", "customblocks", "quickstart", "tpl", "proj/../x"});
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_EQ(out.err,
            "error: Quickstart destination cannot contain '..' components.\n"
            "  hint: Use the resolved project directory instead.\n");
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(CustomBlocksE2eTest, AFailedBuildDownloadsNothing) {
  route_build(false);
  route_recovery("ws-1");
  auto out = run({"workers", "customblocks", "quickstart", "tpl", "proj"});
  // A build reporting ok false ends with exit 5.
  EXPECT_EQ(out.exit_code, 5);
  EXPECT_EQ(out.err, std::string("error: Template build failed for worker ") + kQuickstartWorker +
                         ".\n  hint: Inspect the worker build before retrying quickstart.\n");
  // The failed build stops the sequence before recovery, and no destination directory is created.
  EXPECT_TRUE(server_.requests_to(kQuickstartRecoveryPath).empty());
  EXPECT_FALSE(fs::exists(sandbox_.work() / "proj"));
}

TEST_F(CustomBlocksE2eTest, AFailedDownloadNamesTheRecoveryCommand) {
  route_build(true);
  // Recovery fails with 500 after a successful build, so a worker exists whose source was never
  // downloaded.
  server_.route("POST", kQuickstartRecoveryPath, FakeResponse::json(500, R"({"message":"storage is down"})"));
  BrvRunOptions options = options_;
  // The quote in the workspace ID checks the shell quoting in the printed recovery command: a'b
  // becomes 'a'\''b'.
  options.env.push_back({"BRIVEL_WORKSPACE_ID", "a'b"});
  auto out = run({"workers", "customblocks", "quickstart", "tpl", "proj"}, options);
  EXPECT_EQ(out.exit_code, 5) << out.err;
  const std::string warning = std::string("warning: Worker ") + kQuickstartWorker +
                              " was built. Reuse the same --env and --workers-config-file settings to recover its "
                              "source with `BRIVEL_WORKSPACE_ID='a'\\''b' brv workers download " +
                              kQuickstartWorker + " --dir <new-directory>` instead of creating another worker.\n";
  // The warning comes before the error line, so the recovery command is printed even though the
  // run fails.
  EXPECT_EQ(out.err.rfind(warning + "error: Failed to get worker source download", 0), 0u) << out.err;
  EXPECT_EQ(out.out, "");
}

TEST_F(CustomBlocksE2eTest, AnUnwritableDestinationIsRefusedBeforeAnyRequest) {
  // The sandbox is opened to others so that an unprivileged user can run
  // there; the destination's parent is read-only for that user.
  const fs::path locked = sandbox_.work() / "locked";
  fs::create_directories(locked);
  // The sandbox directories are opened to 0755 so another user can reach the working directory.
  // locked then becomes 0555, readable but not writable.
  for (const fs::path& dir : {sandbox_.root(), sandbox_.home(), sandbox_.brivel_home(), sandbox_.work()}) {
    ::chmod(dir.c_str(), 0755);
  }
  ::chmod(locked.c_str(), 0555);

  std::vector<std::string> argv = {brv_binary(), "workers", "customblocks", "quickstart", "tpl", "locked/proj"};
  // Permission bits do not stop the superuser, so the command is prefixed to run under another
  // user and group with no supplementary groups.
  if (::geteuid() == 0) {
    // The superuser writes anywhere: run as nobody.
    argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  }
  // run_process is called directly so argv can carry the setpriv prefix, while the environment is
  // still built from options_.
  ProcessOptions process;
  process.env = sandbox_.environment(options_);
  process.cwd = sandbox_.work();
  ProcessResult out = run_process(argv, process);
  EXPECT_EQ(out.exit_code, 1) << out.err;
  EXPECT_EQ(out.err, "error: Destination is not writable\n");
  // locked stays empty and the fake service sees no request, so writability is checked first.
  EXPECT_TRUE(fs::is_empty(locked));
  EXPECT_EQ(server_.request_count(), 0u);
}

}  // namespace
}  // namespace brv::testing
