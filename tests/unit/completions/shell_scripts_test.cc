// The registration scripts: the completer path, its quoting in every
// shell's script, and the PowerShell payload script byte for byte.
#include "completions/shell_scripts.h"

#include <gtest/gtest.h>

#include "support/golden.h"

namespace brv::completions {
namespace {

// A bare program name, or no arguments at all, gives "brv". A relative path containing a slash is
// joined onto the working directory, with "./" kept verbatim. An absolute path is kept as is, and
// a relative path stays relative when the working directory is unknown.
TEST(ShellScriptsTest, CompleterPathJoinsOnlyPathsOntoTheWorkingDirectory) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::filesystem::path> cwd;
    std::string expected;
  };
  // The last case shows the invalid byte replaced by the UTF-8 replacement character after
  // joining.
  const Case cases[] = {
      {{"brv"}, std::filesystem::path("/home/u"), "brv"},
      {{}, std::filesystem::path("/home/u"), "brv"},
      {{"./brv"}, std::filesystem::path("/home/u"), "/home/u/./brv"},
      {{"bin/brv"}, std::filesystem::path("/home/u"), "/home/u/bin/brv"},
      {{"/usr/bin/brv"}, std::filesystem::path("/home/u"), "/usr/bin/brv"},
      {{"bin/brv"}, std::nullopt, "bin/brv"},
      {{"bin/\xff"}, std::filesystem::path("/w"), "/w/bin/\xef\xbf\xbd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(completer_path(c.args, c.cwd), c.expected) << (c.args.empty() ? "(none)" : c.args.front());
  }
}

TEST(ShellScriptsTest, EveryScriptQuotesTheCompleterForItsShell) {
  // The path holds a single quote, a space and a backslash, the characters each shell quotes
  // differently.
  const std::string path = "/opt/o'brien tools/b\\rv";
  struct Case {
    Shell shell;
    std::string quoted;
  };
  // Bash and Zsh close the quote, escape it and reopen it. Fish backslash-escapes both the quote
  // and the backslash inside single quotes. Elvish and PowerShell double the quote. PowerShell
  // invokes the completer with "&" instead of a COMPLETE= prefix.
  const Case cases[] = {
      {Shell::Bash, "COMPLETE=bash '/opt/o'\\''brien tools/b\\rv' -- "},
      {Shell::Zsh, "COMPLETE=zsh '/opt/o'\\''brien tools/b\\rv' -- "},
      {Shell::Fish, "COMPLETE=fish '/opt/o\\'brien tools/b\\\\rv' -- "},
      {Shell::Elvish, "COMPLETE=elvish '/opt/o''brien tools/b\\rv' -- "},
      {Shell::PowerShell, "& '/opt/o''brien tools/b\\rv' -- "},
  };
  for (const Case& c : cases) {
    const std::string script = registration_script(c.shell, path);
    EXPECT_NE(script.find(c.quoted), std::string::npos) << script;
    // Every script must have its "@COMPLETER@" placeholder replaced.
    EXPECT_EQ(script.find("@COMPLETER@"), std::string::npos);
  }
}

// Beyond the golden match, the payload variable name must occur exactly four times. Searching from
// at + 1 counts each occurrence once.
TEST(ShellScriptsTest, PowershellPayloadScriptEqualsTheGolden) {
  const std::string script = powershell_payload_registration("brv", "/opt/o'brien tools/brv");
  test::expect_matches_golden("golden/completions/powershell_payload.golden", script, "PowerShell registration");
  std::size_t uses = 0;
  for (std::size_t at = script.find("BRV_COMPLETE_PAYLOAD"); at != std::string::npos;
       at = script.find("BRV_COMPLETE_PAYLOAD", at + 1)) {
    ++uses;
  }
  EXPECT_EQ(uses, 4U);
}

// The PowerShell script of the COMPLETE protocol quotes every candidate
// that PowerShell would read as syntax, with the engine's own escaping.
TEST(ShellScriptsTest, PowershellCompleteScriptEqualsTheGolden) {
  // Compared byte for byte with the stored golden, using the same path that contains a quote and a
  // space.
  test::expect_matches_golden("golden/completions/powershell_complete.golden",
                              registration_script(Shell::PowerShell, "/opt/o'brien tools/brv"),
                              "PowerShell COMPLETE registration");
}

}  // namespace
}  // namespace brv::completions
