// The command lines of `pages`, `files`, `tools`, `skills` and
// `brivel-as-code` through the built program: exit statuses, where help
// goes, the experiment gates, and the commands still to come.
#include <gtest/gtest.h>

#include "support/brv_runner.h"

namespace brv::testing {
namespace {

// Builds run options whose only variable is BRIVEL_CLI_EXPERIMENTS set to `names`. The gated
// families `skills` and `tools` stay unknown in the sandbox unless a test passes this, as
// ExperimentGates checks.
BrvRunOptions with_experiments(const std::string& names) {
  BrvRunOptions options;
  options.env = {{"BRIVEL_CLI_EXPERIMENTS", names}};
  return options;
}

// True when `text` ends with `tail`. The size check runs first so compare never gets a start
// position before the text: a 3-byte text with a 5-byte tail is simply false.
bool ends_with_text(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Each command line here is refused by the parser, so the program ends with status 2 and writes
// nothing to standard output.
TEST(FamilyCliE2eTest, UsageErrorsEndWithTwo) {
  BrvSandbox sandbox;
  // "1234" carries none of the `page:`, `database:` or `data-source:` prefixes, so the parent is
  // rejected with the list of accepted forms.
  ProcessResult parent = sandbox.run({"pages", "create", "--parent", "1234"});
  EXPECT_EQ(parent.exit_code, 2);
  EXPECT_EQ(parent.out, "");
  EXPECT_NE(parent.err.find("Invalid parent. Use one of: `page:<id>`, `database:<id>`, `data-source:<id>`."),
            std::string::npos)
      << parent.err;
  // `pages get` has no --plain, and the error quotes the flag it did not accept.
  ProcessResult plain = sandbox.run({"pages", "get", "x", "--plain"});
  EXPECT_EQ(plain.exit_code, 2);
  EXPECT_NE(plain.err.find("'--plain'"), std::string::npos) << plain.err;
  // --state and --name together end with 2 in either order, so the refusal does not depend on
  // which flag is parsed first.
  EXPECT_EQ(sandbox.run({"brivel-as-code", "apply", "x", "--state", "s", "--name", "n"}).exit_code, 2);
  EXPECT_EQ(sandbox.run({"brivel-as-code", "apply", "x", "--name", "n", "--state", "s"}).exit_code, 2);
  // --json and --plain together are a usage error for `files create`.
  EXPECT_EQ(sandbox.run({"files", "create", "--json", "--plain"}).exit_code, 2);
}

// A group named without a subcommand prints its help to standard error and ends with 2, the same
// as a usage error, rather than printing to standard output with 0.
TEST(FamilyCliE2eTest, BareGroupsPrintTheirHelpOnStandardError) {
  BrvSandbox sandbox;
  ProcessResult files = sandbox.run({"files"});
  EXPECT_EQ(files.exit_code, 2);
  EXPECT_EQ(files.out, "");
  // rfind at position 0 checks that the help starts with the group's description line.
  EXPECT_EQ(files.err.rfind("Manage file uploads (beta)\n", 0), 0u) << files.err;
  // Not a terminal: the headings come without their escapes.
  EXPECT_TRUE(ends_with_text(files.err,
                             "\n\nEnvironment Variables:\n"
                             "  BRIVEL_API_BASE_URL         Base URL for public API requests (default varies by --env)\n"
                             "  BRIVEL_API_DOCS_BASE_URL    Base URL for OpenAPI lookups used to resolve the latest "
                             "version\n"
                             "  BRIVEL_API_TOKEN            Override the token used for authentication\n"
                             "  BRIVEL_API_VERSION          Brivel-Version header to send (same as --brivel-version)\n"
                             "  BRIVEL_ENV                  Environment to target for other CLI commands (same as "
                             "--env)\n"
                             "  BRIVEL_HOME                 Override the CLI state root for cache and config\n"
                             "  XDG_CACHE_HOME              XDG base directory for cached OpenAPI specs (fallback)\n"
                             "  XDG_CONFIG_HOME             XDG base directory for config/auth state (fallback)\n"))
      << files.err;
  EXPECT_NE(files.err.find("\nExamples:\n  brv files create < file.png\n"), std::string::npos) << files.err;
  // The same holds for other bare groups, including the nested `brivel-as-code state`; for these
  // only the usage line is checked.
  for (const std::vector<std::string>& group : std::vector<std::vector<std::string>>{
           {"pages"}, {"brivel-as-code"}, {"brivel-as-code", "state"}}) {
    ProcessResult bare = sandbox.run(group);
    EXPECT_EQ(bare.exit_code, 2) << group.back();
    EXPECT_EQ(bare.out, "");
    EXPECT_NE(bare.err.find("Usage: brv "), std::string::npos) << bare.err;
  }
  // `skills` sits behind its experiment, so its bare help shows only once that experiment is
  // turned on.
  ProcessResult skills = sandbox.run({"skills"}, with_experiments("skills"));
  EXPECT_EQ(skills.exit_code, 2);
  EXPECT_NE(skills.err.find("\nScope:\n  `brv skills` moves skills"), std::string::npos) << skills.err;
}

// Help asked for with --help goes to standard output with status 0. Because the output is a pipe,
// no escape byte appears, and the help ends with the list's pagination note and the shorter
// variables list for this command.
TEST(FamilyCliE2eTest, PipedHelpHasNoEscapes) {
  BrvSandbox sandbox;
  ProcessResult list = sandbox.run({"files", "list", "--help"});
  EXPECT_EQ(list.exit_code, 0);
  EXPECT_EQ(list.out.find('\x1b'), std::string::npos);
  EXPECT_TRUE(ends_with_text(list.out,
                             "\n\nPagination:\n"
                             "  `brv files list` currently returns only the first page of results.\n"
                             "  Follow-up pagination flags and auto-pagination are not implemented yet.\n"
                             "\n"
                             "Environment Variables:\n"
                             "  BRIVEL_API_BASE_URL         Base URL for public API requests (default varies by --env)\n"
                             "  BRIVEL_API_DOCS_BASE_URL    Base URL for OpenAPI lookups used to resolve the latest "
                             "version\n"
                             "  BRIVEL_API_TOKEN            Override the token used for authentication\n"
                             "  BRIVEL_API_VERSION          Brivel-Version header to send (same as --brivel-version)\n"
                             "  BRIVEL_HOME                 Override the CLI state root for cache and config\n"))
      << list.out;
  ProcessResult pages = sandbox.run({"pages", "create", "--help"});
  EXPECT_EQ(pages.out.find('\x1b'), std::string::npos);
  EXPECT_NE(pages.out.find("\nScope:\n"), std::string::npos);
}

// Both --help and -h print the two usage forms on standard output with 0 and leave standard error
// empty; the help ends with the workspace variable line.
TEST(FamilyCliE2eTest, ToolsCallHelpForms) {
  BrvSandbox sandbox;
  const BrvRunOptions tools = with_experiments("agent-tools");
  const std::string usage =
      "Usage: brv tools call <NAME> [--data <DATA>]\n"
      "       brv tools call <NAME> --help [--json]\n";
  for (const char* flag : {"--help", "-h"}) {
    ProcessResult help = sandbox.run({"tools", "call", flag}, tools);
    EXPECT_EQ(help.exit_code, 0) << help.err;
    EXPECT_EQ(help.err, "");
    EXPECT_NE(help.out.find(usage), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find('\x1b'), std::string::npos);
    EXPECT_TRUE(ends_with_text(
        help.out, "  BRIVEL_WORKSPACE_ID         Workspace ID to operate on (overrides config default)\n"))
        << help.out;
  }
  // Without a tool name, the same usage text goes to standard error with status 2.
  ProcessResult bare = sandbox.run({"tools", "call"}, tools);
  EXPECT_EQ(bare.exit_code, 2);
  EXPECT_EQ(bare.out, "");
  EXPECT_NE(bare.err.find(usage), std::string::npos) << bare.err;
  // --json without --help, and -h after --data, are both usage errors.
  EXPECT_EQ(sandbox.run({"tools", "call", "t", "--json"}, tools).exit_code, 2);
  EXPECT_EQ(sandbox.run({"tools", "call", "t", "-d", "{}", "-h"}, tools).exit_code, 2);
}

// Without BRIVEL_CLI_EXPERIMENTS, `skills` and `tools` are not subcommands at all. Even `tools
// call --help` then ends with 2 and prints nothing to standard output.
TEST(FamilyCliE2eTest, ExperimentGates) {
  BrvSandbox sandbox;
  ProcessResult skills_off = sandbox.run({"skills", "download", "x"});
  EXPECT_EQ(skills_off.exit_code, 2);
  EXPECT_NE(skills_off.err.find("unrecognized subcommand 'skills'"), std::string::npos) << skills_off.err;
  ProcessResult tools_off = sandbox.run({"tools", "call", "--help"});
  EXPECT_EQ(tools_off.exit_code, 2);
  EXPECT_EQ(tools_off.out, "");
  EXPECT_NE(tools_off.err.find("unrecognized subcommand 'tools'"), std::string::npos) << tools_off.err;
  // `agent-tools` opens `tools`, not `skills`.
  EXPECT_EQ(sandbox.run({"skills", "upload"}, with_experiments("agent-tools")).exit_code, 2);

  // With the gate open, an argument that is neither a data source ID nor a database link is a
  // usage error that names the bad value.
  ProcessResult database = sandbox.run({"skills", "create", "nope"}, with_experiments("skills"));
  EXPECT_EQ(database.exit_code, 2);
  EXPECT_NE(database.err.find("Invalid database `nope`. Expected a Brivel data source ID or a link to a Brivel "
                              "database."),
            std::string::npos)
      << database.err;
}

}  // namespace
}  // namespace brv::testing
