// The apps command line through the built program: the experiment gate, the
// parser's refusals (exit code 2), group help on standard error, and the
// help of the commands plain and on a terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/brv_runner.h"
#include "support/golden.h"

namespace brv::testing {
namespace {

// The apps commands exist only when this experiment variable holds "apps". Without it the parser
// does not know the subcommand.
BrvRunOptions apps_on() {
  BrvRunOptions options;
  options.env = {{"BRIVEL_CLI_EXPERIMENTS", "apps"}};
  return options;
}

// The vector is taken by value, so the caller's list is left unchanged.
std::vector<std::string> plus_word(std::vector<std::string> words, const std::string& last) {
  words.push_back(last);
  return words;
}

// Removes only a '\r' directly before '\n'; a lone '\r' is kept. The terminal output then compares
// with goldens that use plain newlines.
std::string without_carriage_returns(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

TEST(AppsCliE2eTest, InvalidAppIdIsAUsageError) {
  BrvSandbox sandbox;
  ProcessResult result = sandbox.run({"apps", "link", "abc"}, apps_on());
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.out, "");
  // The app id is checked by the parser, so the refusal uses the parser's format and exit code 2.
  EXPECT_EQ(result.err,
            "error: invalid value 'abc' for '<APP_ID>': Invalid app ID `abc`. Expected a UUID. Hint: Copy the app ID "
            "from the app's `app.json`, or from its install link.\n\nFor more information, try '--help'.\n");

  // The same words without the experiment fail earlier, on the unknown subcommand.
  ProcessResult closed = sandbox.run({"apps", "link", "abc"});
  EXPECT_EQ(closed.exit_code, 2);
  EXPECT_EQ(closed.out, "");
  EXPECT_EQ(closed.err.rfind("error: unrecognized subcommand 'apps'\n", 0), 0u) << closed.err;
}

TEST(AppsCliE2eTest, OtherRefusalsEndWithExitCodeTwo) {
  BrvSandbox sandbox;
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Each case is a parser refusal. Only its first lines are compared because usage text follows. A
  // page size too large to parse is reported as not a positive integer rather than out of range.
  const std::vector<Case> cases = {
      {{"apps", "workflows", "trigger", "k", "--wait", "--timeout", "721h"},
       "error: invalid value '721h' for '--timeout <TIMEOUT>': duration '721h' is too long; the maximum is 720h\n"},
      {{"apps", "workflows", "trigger", "k", "--timeout", "5"},
       "error: the following required arguments were not provided:\n  --wait\n"},
      {{"apps", "workflows", "runs", "list", "--status", "Cancelled"},
       "error: invalid value 'Cancelled' for '--status <STATUS>'\n"
       "  [possible values: running, waiting, success, error, cancelled]\n"},
      {{"apps", "workflows", "runs", "list", "--page-size", "101"},
       "error: invalid value '101' for '--page-size <PAGE_SIZE>': page size must be between 1 and 100\n"},
      {{"apps", "workflows", "runs", "attempts", "0a1b2c3d-0000-4000-8000-00000000abcd", "--page-size",
        "18446744073709551616"},
       "error: invalid value '18446744073709551616' for '--page-size <PAGE_SIZE>': page size must be a positive "
       "integer\n"},
      {{"apps", "new", "--template="},
       "error: a value is required for '--template <TEMPLATE>' but none was supplied\n"},
      {{"apps", "workflows", "runs", "logs", "0a1b2c3d-0000-4000-8000-00000000abcd", "-f", "--json"},
       "error: the argument '--follow' cannot be used with '--json'\n"},
  };
  for (const Case& c : cases) {
    ProcessResult result = sandbox.run(c.args, apps_on());
    EXPECT_EQ(result.exit_code, 2) << c.message;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << result.err;
  }
}

TEST(AppsCliE2eTest, BareGroupsPrintTheirHelpOnStandardError) {
  BrvSandbox sandbox;
  for (const std::vector<std::string>& group : {std::vector<std::string>{"apps"},
                                                std::vector<std::string>{"apps", "workflows"},
                                                std::vector<std::string>{"apps", "workflows", "runs"}}) {
    // A bare group exits 2, printing to standard error the same text "-h" prints to standard
    // output.
    ProcessResult bare = sandbox.run(group, apps_on());
    EXPECT_EQ(bare.exit_code, 2) << group.back();
    EXPECT_EQ(bare.out, "");
    EXPECT_NE(bare.err.find("\nCommands:\n"), std::string::npos) << bare.err;
    EXPECT_EQ(bare.err, sandbox.run(plus_word(group, "-h"), apps_on()).out);
  }
  ProcessResult listing = sandbox.run({"apps", "--help"}, apps_on());
  EXPECT_EQ(listing.exit_code, 0);
  EXPECT_NE(listing.out.find("Commands:\n"
                             "  new        Initialize a new app project\n"
                             "  link       Link this directory to an existing app\n"
                             "  deploy     Deploy an app (create or update)\n"
                             "  setup      Create or update resources from the latest app deployment\n"
                             "  env        Manage app environment variables\n"
                             "  workflows  Manage app workflows\n"
                             "  help       "),
            std::string::npos)
      << listing.out;
  // The listing does not mention an "init" command.
  EXPECT_EQ(listing.out.find("init"), std::string::npos);
}

// The help of six commands, byte for byte: piped (no escapes) and on a
// colour terminal (the bold, underlined headings). -h, --help and the help
// subcommand print the same text.
TEST(AppsCliE2eTest, HelpGoldens) {
  BrvSandbox sandbox;
  struct Case {
    std::vector<std::string> path;
    std::string golden;
  };
  const std::vector<Case> cases = {
      {{"apps", "new"}, "new"},
      {{"apps", "link"}, "link"},
      {{"apps", "workflows", "resume"}, "workflows_resume"},
      {{"apps", "workflows", "trigger"}, "workflows_trigger"},
      {{"apps", "workflows", "runs", "logs"}, "runs_logs"},
      {{"apps", "workflows", "runs", "cancel"}, "runs_cancel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    ProcessResult piped = sandbox.run(plus_word(c.path, "--help"), apps_on());
    EXPECT_EQ(piped.exit_code, 0);
    EXPECT_EQ(piped.err, "");
    // The piped help must match its golden file byte for byte.
    test::expect_matches_golden("golden/apps/help/" + c.golden + ".golden", piped.out, c.golden + " help");
    EXPECT_EQ(sandbox.run(plus_word(c.path, "-h"), apps_on()).out, piped.out);
    std::vector<std::string> help_subcommand = {"apps", "help"};
    // The help subcommand takes the path words after "apps", for example "apps help workflows
    // resume".
    help_subcommand.insert(help_subcommand.end(), c.path.begin() + 1, c.path.end());
    EXPECT_EQ(sandbox.run(help_subcommand, apps_on()).out, piped.out);

    auto terminal = sandbox.start_pty(plus_word(c.path, "--help"), apps_on());
    ASSERT_TRUE(terminal);
    EXPECT_EQ(terminal->wait_exit(), 0);
    // Terminal output is compared with its carriage returns removed, against a separate golden
    // that keeps the escapes.
    test::expect_matches_golden("golden/apps/help/" + c.golden + ".tty.golden",
                                without_carriage_returns(terminal->output()), c.golden + " help on a terminal");
  }
}

}  // namespace
}  // namespace brv::testing
