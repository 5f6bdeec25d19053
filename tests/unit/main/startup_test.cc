/*
 * Tests for start-up: the gate that hides experimental command groups, the pre-parse version of
 * that gate, start_up itself, and the tree built from the enabled experiments. A gate returns
 * nullopt to let a command through. Otherwise it returns an EarlyExit whose reason is either a
 * parser outcome, which reads as an unrecognized subcommand, or the CliError held from loading
 * experiments. start_up returns either a StartedCommand or an EarlyExit, reading home and
 * experiment settings from the MapEnv it is given.
 */
#include "main/startup.h"

#include <gtest/gtest.h>

#include "config/environment.h"
#include "support/command_line.h"
#include "support/temp_dir.h"

namespace brv::main {
namespace {

using Args = std::vector<std::string>;

// An experiment state with the given names enabled and no load error.
ExperimentState with(std::initializer_list<const char*> names) {
  ExperimentState state;
  for (const char* name : names) state.enabled.emplace(name);
  return state;
}

// A state with nothing enabled and a held load error, as if reading the experiments config had
// failed.
ExperimentState failed_load() {
  ExperimentState state;
  state.load_error = error::user_error_with_hint("Unknown experiment: bogus", "Known experiments: x");
  return state;
}

// Yields the ParseOutcome held in an EarlyExit's reason, or null when there is no exit or the
// reason holds something else, such as a CliError.
const cli::ParseOutcome* parser_exit(const std::optional<EarlyExit>& exit) {
  return exit ? std::get_if<cli::ParseOutcome>(&exit->reason) : nullptr;
}

// The tree every gate test reads, built once like start-up builds it.
const cli::Command& tree() {
  // A function-local static, built on first use and shared by every later test in this file.
  static const cli::Command root = cli_command();
  return root;
}

TEST(ExperimentGateTest, GroupsAndTheirExperiments) {
  struct Case {
    const char* group;
    const char* experiment;
  };
  // Each group is opened by its own experiment, except tools, which needs "agent-tools".
  for (Case c : {Case{"apps", "apps"}, Case{"skills", "skills"}, Case{"tools", "agent-tools"}, Case{"ravo", "ravo"}}) {
    EXPECT_FALSE(check_experiment_gate(c.group, with({c.experiment}), tree())) << c.group;
    // Closed: the parser's error naming the command, not the experiment.
    const std::optional<EarlyExit> exit = check_experiment_gate(c.group, with({}), tree());
    const cli::ParseOutcome* refused = parser_exit(exit);
    ASSERT_NE(refused, nullptr) << c.group;
    EXPECT_EQ(refused->kind(), cli::ErrorKind::InvalidSubcommand);
    EXPECT_EQ(refused->message(), std::string("unrecognized subcommand '") + c.group + "'");
    EXPECT_EQ(refused->exit_code(), 2);
    // Checks that the text starts with the error line, then a blank line, then the usage line for
    // brv.
    EXPECT_EQ(refused->text().rfind("error: unrecognized subcommand '" + std::string(c.group) + "'\n\nUsage: brv ", 0),
              0u)
        << refused->text();
  }
  // The tools group is not opened by an experiment called "tools".
  EXPECT_TRUE(check_experiment_gate("tools", with({"tools", "apps"}), tree()));
}

TEST(ExperimentGateTest, UngatedCommandsPassEvenWhenLoadingFailed) {
  // Group matching is exact and case-sensitive: "Apps", the experiment name "agent-tools" and the
  // empty string are not gated groups, so even a held load error lets them pass.
  for (const char* group : {"workers", "datasources", "experiments", "Apps", "agent-tools", ""}) {
    EXPECT_FALSE(check_experiment_gate(group, failed_load(), tree())) << group;
  }
}

TEST(ExperimentGateTest, HeldLoadErrorStopsAGatedGroup) {
  // For a gated group, the held load error itself surfaces as the exit reason, instead of the
  // parser's unrecognized-subcommand outcome.
  std::optional<EarlyExit> exit = check_experiment_gate("apps", failed_load(), tree());
  ASSERT_TRUE(exit);
  const CliError* error = std::get_if<CliError>(&exit->reason);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->message(), "Unknown experiment: bogus");
}

TEST(PreParseGateTest, SeesTheFirstWordPastGlobalOptions) {
  struct Case {
    Args args;
    bool refused;
  };
  // Global options that take values ("--env dev", "--workers-config-file x.json") are skipped to
  // reach the group. An unknown option stops the pre-parse gate from refusing. Bare --help,
  // --version and no arguments are never refused.
  const Case cases[] = {
      {{"brv", "ravo", "status"}, true},
      {{"brv", "ravo", "--help"}, true},
      {{"brv", "--env", "dev", "ravo", "status"}, true},
      {{"brv", "-v", "--workers-config-file", "x.json", "tools", "list"}, true},
      {{"brv", "workers", "--help"}, false},
      {{"brv", "--bogus", "ravo", "status"}, false},  // the full parse reports the option
      {{"brv", "--help"}, false},
      {{"brv", "--version"}, false},
      {{"brv"}, false},
  };
  for (const Case& c : cases) {
    // An empty environment map, so no experiment can be enabled from outside the test.
    std::optional<EarlyExit> exit = pre_parse_experiment_gate(tree(), c.args, with({}), testing::env_of({}));
    EXPECT_EQ(exit.has_value(), c.refused) << c.args.back();
  }
}

TEST(StartUpTest, ParsedCommandCarriesItsPath) {
  // The home directory does not exist, so apps is enabled only through BRIVEL_CLI_EXPERIMENTS.
  config::MapEnv env{{"BRIVEL_HOME", "/nonexistent-brv-home"}, {"BRIVEL_CLI_EXPERIMENTS", "apps"}};
  auto started = start_up({"brv", "--env", "dev", "apps", "env", "list"}, env);
  ASSERT_TRUE(std::holds_alternative<StartedCommand>(started));
  const StartedCommand& command = std::get<StartedCommand>(started);
  EXPECT_EQ(command.command_path, "brv apps env list");
  EXPECT_EQ(command.cli.env, config::Environment::Dev);
  EXPECT_TRUE(std::holds_alternative<AppsCommand>(command.cli.command));
  EXPECT_EQ(command.experiments.enabled, (config::EnabledExperiments{"apps"}));
}

TEST(StartUpTest, LoadFailureOnlyMattersForGatedGroups) {
  testing::TempDir home;
  testing::write_file(home.path() / "config.json", "[broken");
  config::MapEnv env{{"BRIVEL_HOME", home.path().string()}};

  // workers is not gated, so start-up goes ahead and the load error stays in the started command's
  // experiment state.
  auto workers = start_up({"brv", "workers", "env", "list"}, env);
  ASSERT_TRUE(std::holds_alternative<StartedCommand>(workers));
  EXPECT_TRUE(std::get<StartedCommand>(workers).experiments.load_error.has_value());

  // ravo is gated, so even --help stops on the held load error.
  auto ravo = start_up({"brv", "ravo", "--help"}, env);
  ASSERT_TRUE(std::holds_alternative<EarlyExit>(ravo));
  const CliError* error = std::get_if<CliError>(&std::get<EarlyExit>(ravo).reason);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->message(), "Failed to parse config.json");
}

TEST(StartUpTest, EnvironmentFallbacksComeFromTheGivenEnv) {
  // With no --env given, the Cli's environment falls back to BRIVEL_ENV from the map passed in.
  config::MapEnv env{{"BRIVEL_HOME", "/nonexistent-brv-home"}, {"BRIVEL_ENV", "stg"}};
  auto started = start_up({"brv", "workers", "env", "list"}, env);
  ASSERT_TRUE(std::holds_alternative<StartedCommand>(started));
  EXPECT_EQ(std::get<StartedCommand>(started).cli.env, config::Environment::Stg);
}

TEST(BuildCliCommandTest, RevealsTheEnabledGroupsOnly) {
  // The unknown name "bogus" is ignored, and "agent-tools" reveals only the tools group. apps
  // stays hidden.
  const cli::Command plain = build_cli_command({});
  const cli::Command tools = build_cli_command({"agent-tools", "bogus"});
  EXPECT_TRUE(plain.find_subcommand("tools")->is_hidden());
  EXPECT_FALSE(tools.find_subcommand("tools")->is_hidden());
  EXPECT_TRUE(tools.find_subcommand("apps")->is_hidden());
}

}  // namespace
}  // namespace brv::main
