// The top of the command line through the built program: help, version and
// usage errors, their streams and exit codes.
#include <gtest/gtest.h>

#include "support/brv_runner.h"
#include "support/command_line.h"

namespace brv::testing {
namespace {

// Runs the built brv through run_brv with top-level arguments only, and checks stdout, stderr and
// the exit code for help, version and usage errors. kEpilogueHead is the heading of the
// environment list as written when colours are forced, and kEpilogueTail is the last line of that
// list. Long help (--help) must end with the tail, and short help (-h) must not contain the list
// at all. Usage errors, including a run with no arguments, exit 2, while help and version requests
// exit 0.
const char* const kEpilogueHead = "\x1b[1;4mEnvironment Variables:\x1b[0m\n";
const char* const kEpilogueTail =
    "  BRIVEL_WORKSPACE_ID         Workspace ID to operate on (overrides config default)\n";

TEST(CliRootE2eTest, NoArgumentsPrintsShortHelpOnStderr) {
  // With no arguments, brv writes to stderr the same text that -h writes to stdout, and exits 2.
  ProcessResult result = run_brv({});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.err.rfind("Brivel CLI (Beta)\n\nUsage: brv [OPTIONS] <COMMAND>\n", 0) == 0) << result.err;
  EXPECT_EQ(result.err.find("Environment Variables:"), std::string::npos);
  EXPECT_EQ(result.err, run_brv({"-h"}).out);
}

TEST(CliRootE2eTest, LongHelpEndsWithEnvironmentListShortHelpDoesNot) {
  // On a stream that takes colours the heading keeps its bold underline.
  BrvRunOptions colour;
  // CLICOLOR_FORCE turns on escape sequences even though the output is captured rather than shown
  // on a terminal.
  colour.env = {{"CLICOLOR_FORCE", "1"}};
  ProcessResult long_help = run_brv({"--help"}, colour);
  EXPECT_EQ(long_help.exit_code, 0);
  EXPECT_EQ(long_help.err, "");
  EXPECT_NE(long_help.out.find(kEpilogueHead), std::string::npos);
  EXPECT_TRUE(ends_with(long_help.out, kEpilogueTail)) << long_help.out;

  // Piped, the same help comes without escape sequences.
  ProcessResult piped = run_brv({"--help"});
  EXPECT_EQ(piped.out.find('\x1b'), std::string::npos);
  EXPECT_NE(piped.out.find("\nEnvironment Variables:\n"), std::string::npos);
  EXPECT_TRUE(ends_with(piped.out, kEpilogueTail)) << piped.out;

  ProcessResult short_help = run_brv({"-h"});
  EXPECT_EQ(short_help.exit_code, 0);
  EXPECT_EQ(short_help.out.find("Environment Variables:"), std::string::npos);
  // Each listed command must appear on its own indented line in the short help.
  for (const char* command : {"api", "auth", "datasources", "files", "pages", "brivel-as-code", "login", "tokens",
                              "logout", "whoami", "doctor", "update", "workers", "help"}) {
    EXPECT_NE(short_help.out.find("\n  " + std::string(command) + " "), std::string::npos) << command;
  }
  // This is a plain substring search over the whole short help, so any visible text that contains
  // one of these words fails it.
  for (const char* hidden : {"tools", "completions", "debug", "experiments", "nuke", "skills", "apps", "ravo",
                             "--env", "--unsafe-verbose", "--apps-config-file"}) {
    EXPECT_EQ(short_help.out.find(hidden), std::string::npos) << hidden;
  }
}

TEST(CliRootE2eTest, VersionAtAnyDepth) {
  // The version answers at the top level and after a subcommand, always as the same single line on
  // stdout.
  for (auto args : {std::vector<std::string>{"-V"}, std::vector<std::string>{"--version"},
                    std::vector<std::string>{"workers", "--version"}, std::vector<std::string>{"auth", "-V"}}) {
    ProcessResult result = run_brv(args);
    EXPECT_EQ(result.exit_code, 0) << args.front();
    EXPECT_EQ(result.out, "brv 0.23.35\n");
    EXPECT_EQ(result.err, "");
  }
}

TEST(CliRootE2eTest, UsageErrorsExitTwo) {
  // --unsafe-verbose alone is refused because it requires --verbose.
  ProcessResult unsafe = run_brv({"--unsafe-verbose", "whoami"});
  EXPECT_EQ(unsafe.exit_code, 2);
  EXPECT_EQ(unsafe.out, "");
  EXPECT_NE(unsafe.err.find("error: the following required arguments were not provided:\n  --verbose\n"),
            std::string::npos)
      << unsafe.err;

  ProcessResult env = run_brv({"--env", "qa", "whoami"});
  EXPECT_EQ(env.exit_code, 2);
  EXPECT_EQ(env.err,
            "error: invalid value 'qa' for '--env <ENV>'\n"
            "  [possible values: local, dev, stg, prod]\n"
            "\n"
            "For more information, try '--help'.\n");

  BrvRunOptions from_variable;
  // BRIVEL_ENV is checked like --env and fails with the same exit 2.
  from_variable.env = {{"BRIVEL_ENV", "qa"}};
  EXPECT_EQ(run_brv({"whoami"}, from_variable).exit_code, 2);

  // A command group given without a subcommand prints its help to stderr and exits 2.
  ProcessResult group = run_brv({"auth"});
  EXPECT_EQ(group.exit_code, 2);
  EXPECT_TRUE(group.err.rfind("Inspect authentication credentials\n", 0) == 0) << group.err;

  ProcessResult conflict = run_brv({"whoami", "--json", "--plain"});
  EXPECT_EQ(conflict.exit_code, 2);
  EXPECT_NE(conflict.err.find("the argument '--json' cannot be used with '--plain'"), std::string::npos);
}

TEST(CliRootE2eTest, SubcommandLongHelpEndsWithItsEnvironmentList) {
  ProcessResult auth = run_brv({"auth", "--help"});
  EXPECT_EQ(auth.exit_code, 0);
  EXPECT_TRUE(ends_with(auth.out, kEpilogueTail)) << auth.out;
  // The short help of a subcommand leaves out the list too.
  EXPECT_EQ(run_brv({"auth", "-h"}).out.find("Environment Variables:"), std::string::npos);
}

}  // namespace
}  // namespace brv::testing
