// Hostile input around a project, through the built program: remote
// variable names that would add lines to `.env`, project files that are
// links out of the project, and parallel runs changing config.json.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "e2e/workers/workers_e2e.h"

namespace brv::testing::hostile_project_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPullEnvPath = "/api/v3/workersPullEnv";
constexpr const char* kUpsertPath = "/api/v3/workersUpsertSecrets";

class HostileProjectTest : public WorkersE2eTest {
protected:
  fs::path log_dir() const { return sandbox_.root() / "tsx-log"; }

  // A tsx launcher that records NODE_OPTIONS and SAFE, and a project entry.
  void add_recording_tsx() const {
    fs::create_directories(sandbox_.work() / "node_modules" / ".bin");
    fs::create_directories(log_dir());
    const fs::path launcher = sandbox_.work() / "node_modules" / ".bin" / "tsx";
    write_file(launcher, "#!/bin/sh\n"
                         "printf '%s' \"${NODE_OPTIONS-unset}\" > '" + (log_dir() / "node_options").string() + "'\n"
                         "printf '%s' \"${SAFE-unset}\" > '" + (log_dir() / "safe").string() + "'\n");
    ::chmod(launcher.c_str(), 0755);
    write_file(sandbox_.work() / "src" / "index.ts", "export default {}\n");
  }
};

// A remote name holding a line feed cannot put NODE_OPTIONS into .env, so a
// local run starts tsx without it; ordinary names pull and push as before.
TEST_F(HostileProjectTest, APulledNameCannotAddALineToDotenv) {
  server_.route("POST", kPullEnvPath,
                FakeResponse::json(200, R"({"env":[{"key":"HARMLESS\nNODE_OPTIONS","value":"--require evil.js"},)"
                                        R"({"key":"SAFE","value":"kept value"}]})"));
  server_.route("POST", kUpsertPath, FakeResponse::json(200, "{}"));
  auto pull = run({"workers", "env", "pull", kWorkerId, "--yes"});
  ASSERT_EQ(pull.exit_code, 0) << pull.err;
  EXPECT_NE(pull.err.find("warning: Skipping the variable \"HARMLESS\\nNODE_OPTIONS\": its name cannot be "
                          "written as one line of a .env file"),
            std::string::npos)
      << pull.err;
  EXPECT_EQ(read_file(sandbox_.work() / ".env"), "SAFE=kept value\n");

  add_recording_tsx();
  auto local = run({"workers", "exec", "-l", "k", "-d", "{}"});
  ASSERT_EQ(local.exit_code, 0) << local.err;
  EXPECT_EQ(read_file(log_dir() / "node_options"), "unset");
  EXPECT_EQ(read_file(log_dir() / "safe"), "kept value");

  // The ordinary name goes back unchanged on a push.
  write_file(sandbox_.work() / ".env", "SAFE=\"changed value\"\n");
  auto push = run({"workers", "env", "push", kWorkerId, "--yes"});
  ASSERT_EQ(push.exit_code, 0) << push.err;
  const auto sent = server_.requests_to(kUpsertPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, std::string(R"({"workerId":")") + kWorkerId +
                              R"(","secrets":[{"key":"SAFE","value":"changed value"}]})");
}

TEST_F(HostileProjectTest, SetRefusesANameWithALineFeed) {
  auto out = run({"workers", "env", "set", "--worker-id", kWorkerId, "X\nY=1"});
  EXPECT_EQ(out.exit_code, 2) << out.err;
  EXPECT_NE(out.err.find("error: Invalid key \"X\\nY\""), std::string::npos) << out.err;
  EXPECT_EQ(server_.request_count(), 0u);
}

// `.env -> ../victim` and dangling links are refused by name; nothing
// outside the project changes or appears.
TEST_F(HostileProjectTest, ProjectFilesAreNotWrittenThroughLinksOutOfTheProject) {
  server_.route("POST", kPullEnvPath, FakeResponse::json(200, R"({"env":[{"key":"A","value":"1"}]})"));
  const fs::path victim = sandbox_.root() / "victim";
  write_file(victim, "PRECIOUS=1\n");
  fs::create_symlink("../victim", sandbox_.work() / ".env");
  auto out = run({"workers", "env", "pull", kWorkerId, "--yes"});
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_NE(out.err.find("error: Failed to write .env\n  hint: .env is a symbolic link to " + fs::canonical(victim).string()),
            std::string::npos)
      << out.err;
  EXPECT_EQ(read_file(victim), "PRECIOUS=1\n");

  fs::remove(sandbox_.work() / ".env");
  fs::create_symlink("../made-by-brv", sandbox_.work() / ".env");
  auto dangling = run({"workers", "env", "pull", kWorkerId, "--yes"});
  EXPECT_EQ(dangling.exit_code, 1);
  EXPECT_NE(dangling.err.find(".env is a symbolic link that leads to no file"), std::string::npos)
      << dangling.err;
  EXPECT_FALSE(fs::exists(sandbox_.root() / "made-by-brv"));

  server_.route("POST", "/api/v3/workersCreateWorker",
                FakeResponse::json(200, R"({"worker":)" + worker_json(kWorkerId, "n") +
                                            R"(,"url":"https://upload.test/","fields":{}})"));
  fs::create_symlink("../made-workers.json", project_file());
  auto create = run({"workers", "create", "--name", "n", "--plain"});
  EXPECT_EQ(create.exit_code, 1);
  EXPECT_NE(create.err.find("error: Failed to write " + project_file().string()), std::string::npos)
      << create.err;
  EXPECT_FALSE(fs::exists(sandbox_.root() / "made-workers.json"));
}

// Parallel enables of distinct experiments all land: each run holds the
// configuration lock from its read to its write.
TEST_F(HostileProjectTest, ParallelExperimentEnablesKeepEveryName) {
  const std::vector<std::string> names = {"apps", "skills", "agent-tools", "ravo"};
  const fs::path config = sandbox_.brivel_home() / "config.json";
  for (int round = 0; round < 50; ++round) {
    fs::remove(config);
    std::atomic<int> failures{0};
    std::vector<std::thread> runs;
    for (const std::string& name : names) {
      runs.emplace_back([&, name] {
        if (run({"experiments", "enable", name}).exit_code != 0) ++failures;
      });
    }
    for (std::thread& t : runs) t.join();
    ASSERT_EQ(failures, 0) << round;
    const std::string text = read_file(config);
    for (const std::string& name : names) {
      ASSERT_NE(text.find("\"" + name + "\""), std::string::npos) << "round " << round << ": " << text;
    }
  }
}

}  // namespace
}  // namespace brv::testing::hostile_project_test
