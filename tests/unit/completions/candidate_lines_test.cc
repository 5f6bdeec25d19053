// Candidates as lines: the payload answer and each shell's COMPLETE format.
#include "completions/candidate_lines.h"

#include <gtest/gtest.h>

namespace brv::completions {
namespace {

const std::vector<cli::Candidate> kCandidates = {
    {"workers", std::string("Manage workers (Beta)\nMore text")},
    {"plain", std::nullopt},
    {"empty-help", std::string()},
    {"a:b", std::string("styled \x1b[1mbold\x1b[0m\r\nsecond")},
    {"two\nlines", std::string("dropped")},
    {"bad\xff", std::nullopt},
};

TEST(CandidateLinesTest, PayloadLinesCarryATabWheneverThereIsAHelp) {
  EXPECT_EQ(payload_candidate_lines(kCandidates),
            "workers\tManage workers (Beta)\n"
            "plain\n"
            "empty-help\t\n"
            "a:b\tstyled bold\n"
            "bad\xef\xbf\xbd\n");
}

TEST(CandidateLinesTest, EachShellGetsItsOwnFormat) {
  EXPECT_EQ(shell_candidate_lines(Shell::Bash, kCandidates), "workers\nplain\nempty-help\na:b\nbad\xef\xbf\xbd\n");
  EXPECT_EQ(shell_candidate_lines(Shell::Zsh, kCandidates),
            "workers:Manage workers (Beta)\nplain\nempty-help\na\\:b:styled bold\nbad\xef\xbf\xbd\n");
  for (Shell shell : {Shell::Fish, Shell::Elvish, Shell::PowerShell}) {
    EXPECT_EQ(shell_candidate_lines(shell, kCandidates),
              "workers\tManage workers (Beta)\nplain\nempty-help\na:b\tstyled bold\nbad\xef\xbf\xbd\n");
  }
}

TEST(CandidateLinesTest, ShellNamesIncludePowershellAliases) {
  EXPECT_EQ(shell_from_name("pwsh"), Shell::PowerShell);
  EXPECT_EQ(shell_from_name("powershell_ise"), Shell::PowerShell);
  EXPECT_EQ(shell_from_name("zsh"), Shell::Zsh);
  EXPECT_EQ(shell_from_name("Bash"), std::nullopt);
  EXPECT_EQ(shell_from_name("nu"), std::nullopt);
}

}  // namespace
}  // namespace brv::completions
