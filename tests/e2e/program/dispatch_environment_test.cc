// The dispatch through a built program: the project file and environment a
// command is handed, the warning for a broken project file, commands not in
// this build, the apps override check and exit statuses. The probe program
// runs brv's own main task with a stand-in command that prints its context.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/brv_runner.h"

namespace brv::testing {
namespace {

namespace fs = std::filesystem;

const char* const kDevProject = R"({"version":"1","environment":"dev"})";

ProcessResult probe(const BrvSandbox& sandbox, const std::vector<std::string>& args, const BrvRunOptions& options = {}) {
  std::vector<std::string> argv{test_tool("dispatch_probe")};
  argv.insert(argv.end(), args.begin(), args.end());
  ProcessOptions process;
  process.env = sandbox.environment(options);
  process.cwd = options.cwd.empty() ? sandbox.work() : options.cwd;
  return run_process(argv, process);
}

bool has_line(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST(DispatchE2eTest, WorkersJsonEnvironmentIsUsedAndEnvOverridesIt) {
  BrvSandbox sandbox;
  write_file(sandbox.work() / "workers.json", kDevProject);

  ProcessResult from_file = probe(sandbox, {"workers", "env", "list"});
  EXPECT_EQ(from_file.exit_code, 0) << from_file.err;
  EXPECT_TRUE(has_line(from_file.out, "environment=dev")) << from_file.out;
  EXPECT_TRUE(has_line(from_file.out, "project_file=(none)")) << from_file.out;
  EXPECT_EQ(from_file.err, "");

  EXPECT_TRUE(has_line(probe(sandbox, {"--env", "stg", "workers", "env", "list"}).out, "environment=stg"));
  EXPECT_TRUE(has_line(probe(sandbox, {"--env", "production", "whoami"}).out, "environment=prod"));
  BrvRunOptions variable;
  variable.env = {{"BRIVEL_ENV", "local"}};
  EXPECT_TRUE(has_line(probe(sandbox, {"whoami"}, variable).out, "environment=local"));

  // No project file: prod.
  fs::remove(sandbox.work() / "workers.json");
  EXPECT_TRUE(has_line(probe(sandbox, {"whoami"}).out, "environment=prod"));
}

TEST(DispatchE2eTest, OverridesChooseTheProjectFile) {
  BrvSandbox sandbox;
  write_file(sandbox.work() / "other.json", R"({"version":"1","environment":"stg"})");
  write_file(sandbox.work() / "app.json", R"({"version":"1","environment":"local"})");
  write_file(sandbox.work() / "workers.json", kDevProject);

  ProcessResult option = probe(sandbox, {"--workers-config-file", "other.json", "workers", "env", "list"});
  EXPECT_TRUE(has_line(option.out, "environment=stg")) << option.out;
  EXPECT_TRUE(has_line(option.out, "project_file=other.json")) << option.out;

  // apps read app.json (or --apps-config-file), never workers.json.
  BrvRunOptions apps;
  apps.env = {{"BRIVEL_CLI_EXPERIMENTS", "apps"}};
  ProcessResult app = probe(sandbox, {"apps", "env", "list"}, apps);
  EXPECT_TRUE(has_line(app.out, "environment=local")) << app.out << app.err;
  EXPECT_TRUE(has_line(app.out, "project_file=app.json")) << app.out;
  ProcessResult app_option = probe(sandbox, {"--apps-config-file", "other.json", "apps", "env", "list"}, apps);
  EXPECT_TRUE(has_line(app_option.out, "environment=stg")) << app_option.out;
}

TEST(DispatchE2eTest, BrokenWorkersJsonWarnsBeforeFallingBackToProd) {
  BrvSandbox sandbox;
  write_file(sandbox.work() / "workers.json", R"({"version":"1","environment":"qa"})");
  const std::string path = (sandbox.work() / "workers.json").string();

  ProcessResult result = probe(sandbox, {"workers", "env", "list"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(has_line(result.out, "environment=prod")) << result.out;
  EXPECT_EQ(result.err.rfind("warning: Failed to parse " + path + ": ", 0), 0u) << result.err;
  // One line: the file's error with its cause, then what is used instead.
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_NE(result.err.find("qa"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("; using the prod environment\n"), std::string::npos) << result.err;

  // The real program warns the same way before the command runs.
  ProcessResult brv = sandbox.run({"workers", "env", "list"});
  EXPECT_EQ(brv.exit_code, 1);
  EXPECT_EQ(brv.err.rfind("warning: Failed to parse " + path + ": ", 0), 0u) << brv.err;
  // The command itself then needs the file for the worker ID, and stops.
  EXPECT_NE(brv.err.find("; using the prod environment\nerror: Failed to parse " + path), std::string::npos)
      << brv.err;

  // With --env the file is not read for the environment: no warning.
  ProcessResult given = sandbox.run({"--env", "dev", "workers", "env", "list"});
  EXPECT_EQ(given.err.rfind("error: Failed to parse " + path, 0), 0u) << given.err;
  // Commands that take no environment never look at the file.
  EXPECT_EQ(sandbox.run({"nuke", "--yes"}).err, "✔ All Brivel CLI data removed\n");
}

TEST(DispatchE2eTest, AppsRefuseTheWorkersOverride) {
  BrvSandbox sandbox;
  const std::string expected =
      "error: The workers config override cannot be used with apps commands.\n"
      "  hint: Use --apps-config-file or BRIVEL_APPS_CONFIG_FILE to select the app config.\n";
  BrvRunOptions apps;
  apps.env = {{"BRIVEL_CLI_EXPERIMENTS", "apps"}};
  ProcessResult option = sandbox.run({"--workers-config-file", "w.json", "apps", "env", "list"}, apps);
  EXPECT_EQ(option.exit_code, 2);
  EXPECT_EQ(option.err, expected);

  BrvRunOptions variable = apps;
  variable.env.push_back({"BRIVEL_WORKERS_CONFIG_FILE", "w.json"});
  EXPECT_EQ(sandbox.run({"apps", "env", "list"}, variable).err, expected);

  BrvRunOptions empty = apps;
  empty.env.push_back({"BRIVEL_WORKERS_CONFIG_FILE", ""});
  ProcessResult runs = sandbox.run({"apps", "env", "list"}, empty);
  // Past the refusal: no app project file names a worker.
  EXPECT_EQ(runs.exit_code, 5);
  EXPECT_EQ(runs.err.rfind("error: No worker ID found. Provide a worker ID or run from a directory with app.json.", 0),
            0u) << runs.err;
  ProcessResult named = sandbox.run({"--apps-config-file", "a.json", "apps", "env", "list"}, apps);
  EXPECT_EQ(named.exit_code, 5);
  EXPECT_NE(named.err.find("a.json"), std::string::npos) << named.err;
}

TEST(DispatchE2eTest, ExitCarryingErrorEndsWithItsCode) {
  BrvSandbox sandbox;
  for (const char* code : {"6", "7", "8"}) {
    BrvRunOptions options;
    options.env = {{"DISPATCH_PROBE_EXIT_CODE", code}};
    ProcessResult result = probe(sandbox, {"--env", "dev", "workers", "env", "list"}, options);
    EXPECT_EQ(result.exit_code, std::stoi(code));
    EXPECT_EQ(result.err, "error: the probe stops here\n");
    // Standard output was flushed before the error.
    EXPECT_TRUE(has_line(result.out, "environment=dev")) << result.out;
  }
}

TEST(DispatchE2eTest, GlobalFlagsReachTheContext) {
  BrvSandbox sandbox;
  ProcessResult result = probe(sandbox, {"whoami", "-v", "--unsafe-verbose"});
  EXPECT_TRUE(has_line(result.out, "verbose=1 unsafe_verbose=1")) << result.out << result.err;
  EXPECT_TRUE(has_line(result.out, "command=brv whoami")) << result.out;
}

}  // namespace
}  // namespace brv::testing
