// Start-up through the built program: the experiment gate before and after
// the parse, the help of revealed groups, and a held loading error.
#include <gtest/gtest.h>

#include "support/brv_runner.h"

namespace brv::testing {
namespace {

// Builds the first line of the parser's error for a command it does not know. Callers test it with
// rfind(…, 0) == 0, so it must be a prefix of standard error, not merely somewhere in it.
std::string refusal(const std::string& group) {
  return "error: unrecognized subcommand '" + group + "'\n";
}

// Run options whose environment holds only BRIVEL_CLI_EXPERIMENTS set to value, such as
// "agent-tools" or a comma list like "bogus, ravo".
BrvRunOptions experiments(const std::string& value) {
  BrvRunOptions options;
  options.env = {{"BRIVEL_CLI_EXPERIMENTS", value}};
  return options;
}

TEST(StartupGateE2eTest, ClosedGroupsAreRefusedLikeUnknownCommands) {
  const std::vector<std::vector<std::string>> lines = {
      {"ravo", "status"},         {"ravo", "--help"}, {"--env", "dev", "ravo", "status"},
      {"tools", "list"},          {"skills", "create"}, {"apps", "env", "list"},
      {"-v", "ravo"},
  };
  for (const auto& args : lines) {
    ProcessResult result = run_brv(args);
    // The refusal names the group word, not the first argument: {"--env", "dev", "ravo", "status"}
    // gives args[2] = "ravo", {"-v", "ravo"} gives args[1] = "ravo", and {"apps", "env", "list"}
    // gives "apps".
    const std::string group = args[0] == "--env" ? args[2] : args[0] == "-v" ? args[1] : args[0];
    EXPECT_EQ(result.exit_code, 2) << group;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind(refusal(group), 0), 0u) << result.err;
    // After the refusal line, the top-level usage line must appear, the same way the parser
    // reports any unknown subcommand.
    EXPECT_NE(result.err.find("Usage: brv [OPTIONS] <COMMAND>"), std::string::npos) << result.err;
  }
  // A command that does not exist reads the same.
  ProcessResult unknown = run_brv({"ravioli"});
  EXPECT_EQ(unknown.exit_code, 2);
  EXPECT_EQ(unknown.err.rfind(refusal("ravioli"), 0), 0u) << unknown.err;
}

TEST(StartupGateE2eTest, UnknownOptionBeforeTheGroupIsTheParsersError) {
  // The unknown option comes before the gated group, so the parser's error about it must win over
  // any refusal of "ravo".
  ProcessResult result = run_brv({"--bogus", "ravo", "status"});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.err.find("--bogus"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("unrecognized subcommand"), std::string::npos) << result.err;
}

TEST(StartupGateE2eTest, EnabledExperimentRevealsItsGroupOnly) {
  // "\n  tools " matches a command row in the top-level list, which is indented by two spaces; a
  // bare "tools" could also match description text.
  ProcessResult help = run_brv({"--help"}, experiments("agent-tools"));
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("\n  tools "), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("\n  apps "), std::string::npos) << help.out;
  // Without the variable, the same help has no tools row, so the row above comes only from the
  // experiment.
  EXPECT_EQ(run_brv({"--help"}).out.find("\n  tools "), std::string::npos);

  // Opening agent-tools makes the tools group usable, but apps stays refused as an unknown
  // command.
  EXPECT_EQ(run_brv({"tools", "--help"}, experiments("agent-tools")).exit_code, 0);
  ProcessResult apps = run_brv({"apps", "env", "list"}, experiments("agent-tools"));
  EXPECT_EQ(apps.exit_code, 2);
  EXPECT_EQ(apps.err.rfind(refusal("apps"), 0), 0u) << apps.err;
}

TEST(StartupGateE2eTest, AppsExperimentRewordsItsEnvHelpAndAcceptsTheHiddenOption) {
  // With the apps experiment, the env set help under apps speaks of an app. The same command under
  // workers keeps its own wording.
  ProcessResult set = run_brv({"apps", "env", "set", "--help"}, experiments("apps"));
  EXPECT_EQ(set.exit_code, 0) << set.err;
  EXPECT_NE(set.out.find("Set one or more environment variables for an app"), std::string::npos) << set.out;
  ProcessResult workers = run_brv({"workers", "env", "set", "--help"}, experiments("apps"));
  EXPECT_EQ(workers.out.find("for an app"), std::string::npos) << workers.out;

  // Accepted while hidden: the run reaches the command.
  ProcessResult hidden = run_brv({"--apps-config-file", "a.json", "workers", "env", "list"});
  EXPECT_EQ(hidden.exit_code, 5) << hidden.err;
  EXPECT_EQ(hidden.err.rfind("error: No worker ID found.", 0), 0u) << hidden.err;
}

TEST(StartupGateE2eTest, UnknownExperimentIsHeldUntilAGatedGroupIsUsed) {
  // An unknown experiment name is reported only when a gated group is used: exit 1, nothing on
  // standard output, and a hint listing the known names.
  ProcessResult apps = run_brv({"apps", "deploy"}, experiments("bogus"));
  EXPECT_EQ(apps.exit_code, 1);
  EXPECT_EQ(apps.out, "");
  EXPECT_EQ(apps.err,
            "error: Unknown experiment: bogus\n"
            "  hint: Known experiments: apps, skills, agent-tools, ravo\n");

  // Without the verbose detail even when asked for.
  EXPECT_EQ(run_brv({"-v", "ravo", "--help"}, experiments("bogus, ravo")).err, apps.err);

  // workers is not gated, so the held error never shows: its help prints and standard error stays
  // empty.
  ProcessResult workers = run_brv({"workers", "--help"}, experiments("bogus"));
  EXPECT_EQ(workers.exit_code, 0);
  EXPECT_NE(workers.out.find("Manage workers (Beta)"), std::string::npos);
  EXPECT_EQ(workers.err, "");
}

TEST(StartupGateE2eTest, ConfigFileOpensGroupsAndItsErrorsAreHeld) {
  BrvSandbox sandbox;
  write_file(sandbox.brivel_home() / "config.json",
             R"({"version":"1","defaultWorkspaceIds":{},"experiments":["ravo"]})");
  EXPECT_EQ(sandbox.run({"ravo", "--help"}).exit_code, 0);
  // The variable replaces the file's list.
  EXPECT_EQ(sandbox.run({"ravo", "--help"}, experiments("skills")).exit_code, 2);

  // An unparsable config file is held like an unknown experiment. It surfaces as exit 1 only when
  // the gated ravo group is reached.
  write_file(sandbox.brivel_home() / "config.json", "{ broken");
  ProcessResult ravo = sandbox.run({"ravo", "status"});
  EXPECT_EQ(ravo.exit_code, 1);
  EXPECT_EQ(ravo.err, "error: Failed to parse config.json\n");
  // An ungated group still runs despite the broken config file.
  EXPECT_EQ(sandbox.run({"workers", "--help"}).exit_code, 0);
}

}  // namespace
}  // namespace brv::testing
