// A first deploy names the new app or worker in its project file, so it
// finds out by a real write that it can before it asks for the create: a
// folder that is missing, read-only or not the user's to write is refused
// with its reason and nothing is created. A write that fails all the same
// after the create (a disk that filled up meanwhile) names the new ID and
// the record that makes the next deploy update it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/workers/deploy/workers_deploy_e2e.h"
#include "support/process.h"

namespace brv::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCreateAppPath = "/api/v3/appsCreateApp";
constexpr const char* kCreateBuildPath = "/api/v3/appsCreateBuild";
constexpr const char* kCompleteBuildPath = "/api/v3/appsCompleteBuild";
constexpr const char* kNewAppId = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";

// One of the two deploys: its first-deploy command line, the variable that
// moves its project file, the create request and how its texts name it.
struct DeployCommand {
  std::vector<std::string> args;
  std::string file_variable;
  std::string create_path;
  std::string kind;
  std::string id;
  std::string id_member;
};

const std::vector<DeployCommand>& deploy_commands() {
  static const std::vector<DeployCommand> commands = {
      {{"workers", "deploy", "--name", "n"}, "BRIVEL_WORKERS_CONFIG_FILE", kCreatePath, "worker", kWorkerId,
       "workerId"},
      {{"apps", "deploy", "--name", "A", "--no-git"}, "BRIVEL_APPS_CONFIG_FILE", kCreateAppPath, "app", kNewAppId,
       "appId"},
      // Creating a worker without code binds the project file the same way.
      {{"workers", "create", "--name", "n"}, "BRIVEL_WORKERS_CONFIG_FILE", kCreatePath, "worker", kWorkerId,
       "workerId"},
  };
  return commands;
}

std::string command_text(const DeployCommand& command) {
  std::string text = "brv";
  for (const std::string& arg : command.args) text += " " + arg;
  return text;
}

class DeployProjectFileTest : public WorkersDeployE2eTest {
protected:
  DeployProjectFileTest() {
    options_.env.push_back({"BRIVEL_CLI_EXPERIMENTS", "apps"});
    write_file(sandbox_.work() / "APP.md", "# App\n");
    server_.route("POST", kCreateAppPath, app_created());
    server_.route("POST", kCreateBuildPath,
                  FakeResponse::json(200, R"({"version":7,"sourceUpload":{"url":")" + server_.url(kUploadPath) +
                                              R"(","fields":{}}})"));
    server_.route("POST", kCompleteBuildPath,
                  FakeResponse::lines({R"({"_tag":"result","result":{"version":7,"currentBuildVersion":7}})"}));
  }

  static FakeResponse app_created() {
    return FakeResponse::json(200, std::string(R"({"app":{"id":")") + kNewAppId + "\"}}");
  }
  // The answer to `command`'s create request.
  FakeResponse created(const DeployCommand& command) const {
    return command.kind == "app" ? app_created() : FakeResponse::json(200, create_answer());
  }

  // Runs `command` with its project file at `file`, as the unprivileged
  // user nobody when this test runs as root (who may write anywhere).
  ProcessResult run_deploy(const DeployCommand& command, const std::string& file, bool unprivileged = false) const {
    BrvRunOptions options = options_;
    options.env.push_back({command.file_variable, file});
    std::vector<std::string> argv = {brv_binary()};
    argv.insert(argv.end(), command.args.begin(), command.args.end());
    if (unprivileged && ::geteuid() == 0) {
      argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    ProcessOptions process;
    process.env = sandbox_.environment(options);
    process.cwd = sandbox_.work();
    return run_process(argv, process);
  }
};

// The refusals come before any request, with the system's reason, for both
// deploys; the folder is left as it was.
TEST_F(DeployProjectFileTest, AFolderTheFileCannotBeWrittenInIsRefusedBeforeTheCreate) {
  // The sandbox is opened to others so that an unprivileged user can run
  // there; "locked" is read-only for that user.
  for (const fs::path& dir : {sandbox_.root(), sandbox_.home(), sandbox_.brivel_home(), sandbox_.work()}) {
    ::chmod(dir.c_str(), 0755);
  }
  const fs::path locked = sandbox_.work() / "locked";
  fs::create_directories(locked);
  ::chmod(locked.c_str(), 0555);
  struct Case {
    std::string file;
    bool unprivileged;
    std::vector<std::string> causes;  // one of them
  } cases[] = {
      {"nodir/p.json", false, {"No such file or directory (os error 2)"}},
      {"locked/p.json", true, {"Permission denied (os error 13)"}},
      // No one creates files in sysfs, root included (mounted read-only in
      // some containers).
      {"/sys/brv-p.json", false, {"Permission denied (os error 13)", "Read-only file system (os error 30)"}},
  };
  for (const DeployCommand& command : deploy_commands()) {
    for (const Case& c : cases) {
      if (c.file.front() == '/' && !fs::is_directory(fs::path(c.file).parent_path())) continue;
      const std::string label = command_text(command) + " at " + c.file;
      server_.clear_log();
      const ProcessResult out = run_deploy(command, c.file, c.unprivileged);
      EXPECT_EQ(out.exit_code, 1) << label << ": " << out.err;
      const std::string lead = "error: Failed to write " + c.file + "\n  caused by: ";
      bool named = false;
      for (const std::string& cause : c.causes) named = named || out.err == lead + cause + "\n";
      EXPECT_TRUE(named) << label << ": " << out.err;
      EXPECT_EQ(server_.request_count(), 0u) << label;
    }
  }
  EXPECT_TRUE(fs::is_empty(locked));
  EXPECT_FALSE(fs::exists(sandbox_.work() / "nodir"));
}

// The folder goes away while the create is under way: the new app or
// worker exists, and the error names it with the line to save, which makes
// the next deploy an update.
TEST_F(DeployProjectFileTest, AWriteThatFailsAfterTheCreateNamesTheNewIdAndItsRecord) {
  const fs::path folder = sandbox_.work() / "proj";
  for (const DeployCommand& command : deploy_commands()) {
    const std::string label = command_text(command);
    fs::create_directories(folder);
    server_.route("POST", command.create_path, [folder, answer = created(command)](const LoggedRequest&) {
      fs::remove_all(folder);
      return answer;
    });
    server_.clear_log();
    const ProcessResult out = run_deploy(command, "proj/p.json");
    EXPECT_EQ(out.exit_code, 1) << label << ": " << out.err;
    const std::string record = R"({"version":"1","environment":"prod","workspaceId":"ws-1",")" + command.id_member +
                               R"(":")" + command.id + "\"}";
    const std::string deploy = "brv " + command.args[0] + " deploy";
    EXPECT_NE(out.err.find("error: Failed to write proj/p.json\n  hint: The " + command.kind + " " + command.id +
                           " was created, but proj/p.json does not name it. Save this line as proj/p.json so that "
                           "the next `" + deploy + "` updates the " + command.kind +
                           " instead of creating another:\n  hint: " + record +
                           "\n  caused by: No such file or directory (os error 2)\n"),
              std::string::npos)
        << label << ": " << out.err;
    EXPECT_EQ(server_.request_count(), 1u) << label << ": nothing is sent after the failed write";

    // The line saved as the file, the same deploy without --name updates.
    fs::create_directories(folder);
    write_file(folder / "p.json", record);
    server_.clear_log();
    std::vector<std::string> update_args = {command.args[0], "deploy", "--plain"};
    if (command.args[0] == "apps") update_args.push_back("--no-git");
    BrvRunOptions options = options_;
    options.env.push_back({command.file_variable, "proj/p.json"});
    const ProcessResult update = run(update_args, options);
    EXPECT_EQ(update.exit_code, 0) << label << ": " << update.err;
    EXPECT_EQ(server_.requests_to(command.create_path).size(), 0u) << label;
    EXPECT_EQ(server_.requests_to(command.args[0] == "apps" ? kCreateBuildPath : kUpdatePath).size(), 1u) << label;
    fs::remove_all(folder);
  }
}

}  // namespace
}  // namespace brv::testing
