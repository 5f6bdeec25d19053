// The ravo command line through the built program, with the ravo experiment
// on: help exits 0, usage errors exit 2 with the parser's text, and every
// command line that parses reaches the dispatch, which has no ravo command
// built yet.
#include <gtest/gtest.h>

#include "support/brv_runner.h"
#include "support/command_line.h"

namespace brv::testing {
namespace {

// Options that turn on only the ravo experiment; every ravo run below needs them, or the group is
// refused with exit 2.
BrvRunOptions ravo_on() {
  BrvRunOptions options;
  options.env = {{"BRIVEL_CLI_EXPERIMENTS", "ravo"}};
  return options;
}

// Substring test on the raw text, so callers add newlines and indentation to pin an entry to its
// position.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The last two rows of the environment-variable section of long help. ends_with checks that each
// long help ends exactly on them.
const std::string kEnvTail =
    "  BRIVEL_WORKERS_CONFIG_FILE  Path to workers.json config file (same as --workers-config-file)\n"
    "  BRIVEL_WORKSPACE_ID         Workspace ID to operate on (overrides config default)\n";

// One help run is made with the experiment and one without. Without it the ravo row is absent and
// a ravo command line exits 2.
TEST(RavoCliE2eTest, ListedOnlyWithTheExperiment) {
  ProcessResult on = run_brv({"--help"}, ravo_on());
  EXPECT_EQ(on.exit_code, 0);
  EXPECT_TRUE(contains(on.out, "\n  ravo ")) << on.out;
  EXPECT_TRUE(contains(on.out, "Manage Brivel Ravo (alpha)")) << on.out;
  ProcessResult off = run_brv({"--help"});
  EXPECT_FALSE(contains(off.out, "\n  ravo ")) << off.out;
  EXPECT_EQ(run_brv({"ravo", "tables", "list"}).exit_code, 2);
}

TEST(RavoCliE2eTest, HelpOfEveryLevel) {
  ProcessResult ravo = run_brv({"ravo", "--help"}, ravo_on());
  EXPECT_EQ(ravo.exit_code, 0);
  // The group help must begin with its about line, a blank line, then the usage line.
  EXPECT_EQ(ravo.out.rfind("Manage Brivel Ravo (alpha)\n\nUsage: brv ravo [OPTIONS] <COMMAND>\n", 0), 0u)
      << ravo.out;
  EXPECT_TRUE(ends_with(ravo.out, kEnvTail)) << ravo.out;

  ProcessResult model_view = run_brv({"ravo", "tables", "ensure-model-view", "--help"}, ravo_on());
  EXPECT_EQ(model_view.exit_code, 0);
  // Long help for ensure-model-view starts with its short about line and then the longer text that
  // follows the blank line.
  EXPECT_EQ(model_view.out.rfind("Make sure a table has a model view, and print its ID\n\nA model view syncs the "
                                 "whole table into a Brivel database.",
                                 0),
            0u)
      << model_view.out;
  EXPECT_TRUE(ends_with(model_view.out, kEnvTail)) << model_view.out;
  // -h gives the short form, which leaves out both the long description and the
  // environment-variable section.
  ProcessResult short_help = run_brv({"ravo", "tables", "ensure-model-view", "-h"}, ravo_on());
  EXPECT_FALSE(contains(short_help.out, "A model view syncs")) << short_help.out;
  EXPECT_FALSE(contains(short_help.out, "Environment Variables:")) << short_help.out;

  // The help subcommand over a four-word path prints the long form too: it ends on the workspace
  // row and includes the Target Resolution section.
  ProcessResult join = run_brv({"help", "ravo", "views", "joins", "update"}, ravo_on());
  EXPECT_EQ(join.exit_code, 0);
  EXPECT_TRUE(ends_with(join.out, "  BRIVEL_WORKSPACE_ID         Workspace ID to operate on (overrides config "
                                  "default)\n"))
      << join.out;
  EXPECT_TRUE(contains(join.out, "Target Resolution:")) << join.out;
}

// A group or nested group named without a subcommand is a usage error: exit 2, nothing on standard
// output. Standard error is compared byte for byte with the same group's -h output.
TEST(RavoCliE2eTest, GroupsAlonePrintTheirHelpAsAUsageError) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"ravo"}, {"ravo", "tables"}, {"ravo", "columns"}, {"ravo", "rows"}, {"ravo", "views"},
           {"ravo", "views", "properties"}, {"ravo", "views", "joins"}}) {
    ProcessResult result = run_brv(args, ravo_on());
    EXPECT_EQ(result.exit_code, 2) << args.back();
    EXPECT_EQ(result.out, "");
    // The -h run is the same line plus "-h", so each group is compared with its own short help.
    std::vector<std::string> help_args = args;
    help_args.push_back("-h");
    EXPECT_EQ(result.err, run_brv(help_args, ravo_on()).out) << args.back();
  }
}

TEST(RavoCliE2eTest, UsageErrorsExitTwo) {
  // Each case pairs a command line with a fragment the parser's message must contain. Examples
  // include a missing required option, a disallowed flag, a pair that conflicts, an option that
  // needs another, an out-of-range limit and an invalid join target.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"ravo", "tables", "plan"}, "--file <PATH>"},
      {{"ravo", "tables", "plan", "--file", "d.json", "--yes"}, "'--yes'"},
      {{"ravo", "tables", "get", "t", "--json", "--plain"}, "cannot be used with"},
      {{"ravo", "columns", "optimize", "t", "c", "--timeout", "10"}, "--wait"},
      {{"ravo", "columns", "create", "t", "--name", "n", "--title", "T", "--type", "multi_select"},
       "[possible values: text, number,"},
      {{"ravo", "rows", "query", "t", "--view-id", "v"}, "cannot be used with"},
      {{"ravo", "rows", "query", "t", "--limit", "0"}, "0 is not in 1..=10000"},
      {{"ravo", "rows", "import", "t", "f.csv", "--json"}, "'--json'"},
      {{"ravo", "views", "joins", "create", "v", "--target-id", "nope", "--left-key", "l", "--right-key", "r",
        "--property", "p"},
       "Invalid join target `nope`."},
      {{"ravo", "views", "properties", "create", "v", "--name", " ", "--type", "text"}, "value cannot be empty"},
  };
  for (const auto& [args, part] : cases) {
    ProcessResult result = run_brv(args, ravo_on());
    EXPECT_EQ(result.exit_code, 2) << args.back();
    EXPECT_EQ(result.out, "");
    // Each message must start with "error: " and not only contain the fragment.
    EXPECT_EQ(result.err.rfind("error: ", 0), 0u) << result.err;
    EXPECT_TRUE(contains(result.err, part)) << result.err;
  }
}

TEST(RavoCliE2eTest, EveryCommandReachesTheDispatch) {
  // A 32-character hexadecimal target that passes the join-target check. In the cases above,
  // "nope" fails that check with exit 2.
  const std::string target = "0a1b2c3d4e5f60718293a4b5c6d7e8f9";
  // The second member of each case is the name printed on failure. Aliases such as ls and rm are
  // written under the full names list and delete.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"status", "--check"}, "status"},
      {{"tables", "ls"}, "tables list"},
      {{"tables", "get", "t"}, "tables get"},
      {{"tables", "optimizations", "t"}, "tables optimizations"},
      {{"tables", "plan", "--file", "missing.json"}, "tables plan"},
      {{"tables", "apply", "--file", "missing.json", "--yes"}, "tables apply"},
      {{"tables", "ensure-model-view", "t"}, "tables ensure-model-view"},
      {{"columns", "optimize", "t", "c", "--wait"}, "columns optimize"},
      {{"columns", "unoptimize", "t", "c"}, "columns unoptimize"},
      {{"columns", "create", "t", "--name", "n", "--title", "T", "--type", "relation"}, "columns create"},
      {{"columns", "update", "t", "c", "--title", "T"}, "columns update"},
      {{"columns", "rm", "t", "c"}, "columns delete"},
      {{"rows", "get", "t", "r"}, "rows get"},
      {{"rows", "query", "--view-id", "v", "--all"}, "rows query"},
      {{"rows", "import", "t", "missing.csv"}, "rows import"},
      {{"views", "ls", "t"}, "views list"},
      {{"views", "get", "v"}, "views get"},
      {{"views", "properties", "create", "v", "--name", "n", "--type", "number"}, "views properties create"},
      {{"views", "properties", "rm", "v", "p"}, "views properties delete"},
      {{"views", "joins", "ls", "v"}, "views joins list"},
      {{"views", "joins", "create", "v", "--target-id", target, "--left-key", "l", "--right-key", "r", "--property",
        "p"},
       "views joins create"},
      {{"views", "joins", "update", "v", "j", "--target-id", target, "--left-key", "l", "--right-key", "r",
        "--property", "p"},
       "views joins update"},
      {{"views", "joins", "rm", "v", "j"}, "views joins delete"},
      {{"views", "detach-data-source", "v"}, "views detach-data-source"},
  };
  BrvSandbox sandbox;
  // Each case prefixes "ravo" to its words and runs in one shared sandbox with the experiment on.
  for (const auto& [words, path] : cases) {
    std::vector<std::string> args{"ravo"};
    args.insert(args.end(), words.begin(), words.end());
    ProcessResult result = sandbox.run(args, ravo_on());
    // Nothing reaches standard output and the exit is non-zero, because the runs have no sign-in
    // or point at missing files. The error must not be the not-built text, so each line reached a
    // real command.
    EXPECT_EQ(result.out, "") << path;
    // Every command stops at its own checks or at the missing sign-in.
    EXPECT_NE(result.exit_code, 0) << path;
    EXPECT_EQ(result.err.find("is not built yet"), std::string::npos) << path << ": " << result.err;
  }
}

}  // namespace
}  // namespace brv::testing
