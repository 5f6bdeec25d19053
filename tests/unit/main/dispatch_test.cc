/*
 * Tests for the dispatch layer. They check which project file a command line selects, how a run's
 * context settles its environment and what it warns about, and that apps commands refuse a workers
 * config override. They also check that dispatch and the context behave as expected and how
 * finish_command turns each error kind into an exit status. The run-context tests build a
 * testing::TestContext from run_options(cli), and the context's run_context() resolves the
 * environment when it is first read. The DispatchTest fixture instead asks its context for a fresh
 * run per command through next_run.
 */
#include "main/dispatch.h"

#include <gtest/gtest.h>

#include "main/main_task.h"
#include "support/temp_dir.h"
#include "support/test_context.h"

namespace brv::main {
namespace {

namespace fs = std::filesystem;
using config::Environment;

// Builds a Cli from a value-initialized Cli{} with only the command and an optional --env filled
// in, so every other field starts at its default and tests set the rest afterwards.
Cli make_cli(CliCommand command, std::optional<Environment> env = std::nullopt) {
  Cli cli{};
  cli.command = std::move(command);
  cli.env = env;
  return cli;
}
Cli workers_cli() { return make_cli(WorkersCommand{}); }
Cli apps_cli() { return make_cli(AppsCommand{}); }

TEST(ProjectFilePathTest, AppsAndOtherCommands) {
  struct Case {
    Cli cli;
    std::optional<fs::path> expected;
  };
  // Sets both config-file overrides at once, so each case below states the workers and apps values
  // side by side.
  auto with = [](Cli cli, std::optional<fs::path> workers, std::optional<fs::path> apps) {
    cli.workers_config_file = std::move(workers);
    cli.apps_config_file = std::move(apps);
    return cli;
  };
  // Reading the table: a workers command takes workers_config_file exactly as given, even "" (the
  // third case). A Doctor command gets nullopt even when an apps file is set. An apps command
  // takes a non-empty apps_config_file and otherwise falls back to "app.json".
  const Case cases[] = {
      {with(workers_cli(), std::nullopt, std::nullopt), std::nullopt},
      {with(workers_cli(), "w.json", "a.json"), fs::path("w.json")},
      {with(workers_cli(), "", std::nullopt), fs::path("")},  // given empty still counts
      {with(make_cli(Doctor{}), std::nullopt, "a.json"), std::nullopt},
      {with(apps_cli(), std::nullopt, std::nullopt), fs::path("app.json")},
      {with(apps_cli(), "w.json", "a.json"), fs::path("a.json")},
      {with(apps_cli(), std::nullopt, ""), fs::path("app.json")},  // empty does not count
  };
  for (const Case& c : cases) EXPECT_EQ(project_file_path(c.cli), c.expected);
}

// The environment a run's context works out from its command line: --env,
// else the project file's, else prod, with a warning for a file passed over.
class RunEnvironmentTest : public ::testing::Test {
protected:
  // Every call writes the same workers.json in the fixture's temp dir, so within a loop each call
  // replaces the previous text rather than adding a file.
  fs::path file(const std::string& text) {
    fs::path path = dir_.path() / "workers.json";
    testing::write_file(path, text);
    return path;
  }
  struct Seen {
    Environment environment;
    std::string err;
  };
  // Takes the Cli by value, so setting workers_config_file here leaves the caller's cli unchanged.
  // The environment is read from a context built just for this call, and the result carries
  // whatever that run wrote to stderr.
  static Seen run_environment(Cli cli, const fs::path& project_file) {
    cli.workers_config_file = project_file;
    testing::TestContext t({.run = run_options(cli)});
    const Environment environment = t.ctx().run_context().environment;
    return Seen{environment, t.err()};
  }
  testing::TempDir dir_;
};

TEST_F(RunEnvironmentTest, ProjectFileEnvironmentUnlessEnvGiven) {
  const fs::path dev = file(R"({"version":"1","environment":"dev"})");
  Cli cli = workers_cli();
  const Seen from_file = run_environment(cli, dev);
  EXPECT_EQ(from_file.environment, Environment::Dev);
  EXPECT_EQ(from_file.err, "");

  // The same file still says "dev", but an explicit --env wins, and the expected result changes to
  // Stg.
  cli.env = Environment::Stg;
  EXPECT_EQ(run_environment(cli, dev).environment, Environment::Stg);
}

TEST_F(RunEnvironmentTest, MissingFileIsProdWithoutComplaint) {
  const Seen missing = run_environment(workers_cli(), dir_.path() / "absent.json");
  EXPECT_EQ(missing.environment, Environment::Prod);
  EXPECT_EQ(missing.err, "");
  // An empty path is treated like an absent file: no warning is printed.
  EXPECT_EQ(run_environment(workers_cli(), fs::path("")).err, "");
}

TEST_F(RunEnvironmentTest, BrokenFileIsProdAndSaysSo) {
  // Three ways to break the file: invalid JSON, a file with no "environment" key, and an unknown
  // environment name. Each must fall back to prod with a "Failed to parse" warning.
  for (const char* text : {"{ nope", R"({"version":"1"})", R"({"version":"1","environment":"qa"})"}) {
    const fs::path broken = file(text);
    const Seen seen = run_environment(workers_cli(), broken);
    EXPECT_EQ(seen.environment, Environment::Prod) << text;
    // rfind with position 0 only matches at the start, so this is a prefix check on the warning.
    EXPECT_EQ(seen.err.rfind("warning: Failed to parse " + broken.string() + ": ", 0), 0u) << seen.err;
    const std::string tail = "; using the prod environment\n";
    // The size test makes the suffix check meaningful: the warning must hold more than the tail
    // alone, and substr never underflows.
    EXPECT_TRUE(seen.err.size() > tail.size() && seen.err.substr(seen.err.size() - tail.size()) == tail) << seen.err;
  }
  // With --env the file is not read, so a broken one goes unnoticed.
  Cli cli = workers_cli();
  cli.env = Environment::Dev;
  EXPECT_EQ(run_environment(cli, file("{ nope")).err, "");
}

TEST_F(RunEnvironmentTest, UnreadableFileCountsAsBroken) {
  // A directory exists but cannot be read as a file, so the warning says "Failed to read" rather
  // than "Failed to parse".
  const Seen seen = run_environment(workers_cli(), dir_.path());  // a directory
  EXPECT_EQ(seen.environment, Environment::Prod);
  EXPECT_EQ(seen.err.rfind("warning: Failed to read " + dir_.path().string() + ": ", 0), 0u) << seen.err;
}

// A workers override that is unset or empty passes. Only a non-empty one is refused, with a usage
// error that maps to exit code 2.
TEST(AppsOverrideCheckTest, OnlyANonEmptyWorkersOverrideIsRefused) {
  Cli cli = apps_cli();
  EXPECT_TRUE(check_no_workers_config_override(cli).ok());
  cli.workers_config_file = "";
  EXPECT_TRUE(check_no_workers_config_override(cli).ok());
  cli.workers_config_file = "w.json";
  Status refused = check_no_workers_config_override(cli);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind(), CliError::Kind::Usage);
  EXPECT_EQ(refused.error().message(), "The workers config override cannot be used with apps commands.");
  EXPECT_EQ(refused.error().hint(), "Use --apps-config-file or BRIVEL_APPS_CONFIG_FILE to select the app config.");
  EXPECT_EQ(error::exit_code(refused.error()), 2);
}

// run asks the test context for a fresh run context for the given command path and then dispatches
// the Cli against it. env_ binds to t_.env() during construction, which works because t_ is
// declared first and so is built first.
class DispatchTest : public ::testing::Test {
protected:
  Status run(const Cli& cli, const std::string& path) { return dispatch(t_.next_run(run_options(cli), path), cli); }
  testing::TestContext t_;
  config::MapEnv& env_ = t_.env();
};

// The Cli is otherwise valid (an apps command with --env), yet the override alone is enough to
// produce the usage error.
TEST_F(DispatchTest, AppsOverrideIsCheckedFirst) {
  Cli cli = apps_cli();
  cli.env = Environment::Dev;
  cli.workers_config_file = "w.json";
  Status status = run(cli, "brv apps env list");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().kind(), CliError::Kind::Usage);
}

// Pointing BRIVEL_HOME at a temp dir makes the experiments command write config.json there.
// Enabling adds "ravo" to it, and disabling removes it again.
TEST_F(DispatchTest, ExperimentsRunsAgainstTheContextsEnvironment) {
  testing::TempDir home;
  env_.set("BRIVEL_HOME", home.path().string());
  ASSERT_TRUE(run(make_cli(Experiments{ExperimentsEnable{"ravo"}}), "brv experiments enable").ok());
  EXPECT_NE(testing::read_file(home.path() / "config.json").find("\"ravo\""), std::string::npos);
  ASSERT_TRUE(run(make_cli(Experiments{ExperimentsDisable{"ravo"}}), "brv experiments disable").ok());
  EXPECT_EQ(testing::read_file(home.path() / "config.json").find("\"ravo\""), std::string::npos);
}

// The run context is computed on first use and then kept: after the file is rewritten to "dev", a
// second run_context() call still reports Local. Verbose carries over from the Cli, while
// unsafe_verbose stays off.
TEST_F(DispatchTest, ContextIsWorkedOutOnce) {
  testing::TempDir dir;
  const fs::path file = dir.path() / "workers.json";
  testing::write_file(file, R"({"version":"1","environment":"local"})");
  Cli cli = workers_cli();
  cli.workers_config_file = file;
  cli.verbose = true;
  commands::Context& ctx = t_.next_run(run_options(cli), "brv workers");
  const config::RunContext& first = ctx.run_context();
  EXPECT_EQ(first.environment, Environment::Local);
  EXPECT_EQ(first.project_file.path(), file);
  EXPECT_TRUE(first.verbose);
  EXPECT_FALSE(first.unsafe_verbose);
  testing::write_file(file, R"({"version":"1","environment":"dev"})");
  EXPECT_EQ(ctx.run_context().environment, Environment::Local);
}

// Each error kind maps to a status: usage 2, auth 4, api and network 5, a plain message 1. An exit
// error carries its own code (7 here), and success gives 0. The message error is also printed to
// stderr as "error: m".
TEST_F(DispatchTest, EndOfCommandExitStatuses) {
  const Cli cli = workers_cli();
  commands::Context& ctx = t_.next_run(run_options(cli), "brv workers");
  struct Case {
    CliError error;
    int status;
  };
  const Case cases[] = {
      {error::usage_error("u"), 2},
      {error::auth_error("a", "h"), 4},
      {error::api_error("api"), 5},
      {CliError::network("n", nullptr), 5},
      {CliError::message("m"), 1},
      {CliError::exit("e", 7), 7},
  };
  for (const Case& c : cases) EXPECT_EQ(finish_command(Status(c.error), ctx, cli), c.status) << c.error.message();
  EXPECT_EQ(finish_command(Status(), ctx, cli), 0);
  const std::string err = t_.err();
  EXPECT_NE(err.find("error: m\n"), std::string::npos) << err;
}

}  // namespace
}  // namespace brv::main
