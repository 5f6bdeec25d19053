// Candidates as lines: the payload answer and each shell's COMPLETE format.
#include "completions/candidate_lines.h"

#include <gtest/gtest.h>

namespace brv::completions {
namespace {

// A candidate whose value holds a control character (newline, escape, bell, DEL or C1) is dropped.
// A help is cut at its first line break and loses its escape sequences. An invalid byte 0xff in a
// value becomes the replacement character U+FFFD.
const std::vector<cli::Candidate> kCandidates = {
    {"workers", std::string("Manage workers (Beta)\nMore text")},
    {"plain", std::nullopt},
    {"empty-help", std::string()},
    {"a:b", std::string("styled \x1b[1mbold\x1b[0m\r\nsecond")},
    {"two\nlines", std::string("dropped")},
    {"esc\x1b[31mred", std::nullopt},
    {"bell\a", std::nullopt},
    {"del\x7f", std::nullopt},
    {"c1\xc2\x9b" "31m", std::nullopt},
    {"bad\xff", std::nullopt},
};

// A help that is present but empty still gets its tab ("empty-help\t"); a missing help gives no
// tab.
TEST(CandidateLinesTest, PayloadLinesCarryATabWheneverThereIsAHelp) {
  EXPECT_EQ(payload_candidate_lines(kCandidates),
            "workers\tManage workers (Beta)\n"
            "plain\n"
            "empty-help\t\n"
            "a:b\tstyled bold\n"
            "bad\xef\xbf\xbd\n");
}

TEST(CandidateLinesTest, EachShellGetsItsOwnFormat) {
  // Bash lines carry no help at all. The other four shells get the tab form, except that an empty
  // help gets no tab.
  EXPECT_EQ(shell_candidate_lines(Shell::Bash, kCandidates), "workers\nplain\nempty-help\na:b\nbad\xef\xbf\xbd\n");
  for (Shell shell : {Shell::Zsh, Shell::Fish, Shell::Elvish, Shell::PowerShell}) {
    EXPECT_EQ(shell_candidate_lines(shell, kCandidates),
              "workers\tManage workers (Beta)\nplain\nempty-help\na:b\tstyled bold\nbad\xef\xbf\xbd\n");
  }
}

// A bash answer is what bash inserts after the part of the word it keeps,
// quoted so that the word reads as the candidate.
TEST(CandidateLinesTest, BashLinesAreTheQuotedInsertions) {
  // With kept "--env=", each line is the rest of the candidate, quoted: "st$(x)" becomes
  // st\$\(x\). "--other" does not extend the kept text and "--env=\x1b" holds a control character,
  // so neither gives a line.
  const std::vector<cli::Candidate> candidates = {
      {"--env=stg", std::nullopt}, {"--env=st$(x)", std::nullopt}, {"--other", std::nullopt}, {"--env=\x1b", std::nullopt}};
  EXPECT_EQ(bash_candidate_lines(BashLine{{"brv", "--env=s"}, "--env=", 0}, candidates), "stg\nst\\$\\(x\\)\n");
}

// Names match case-sensitively, so "Bash" is not found, while both "pwsh" and "powershell_ise" map
// to PowerShell.
TEST(CandidateLinesTest, ShellNamesIncludePowershellAliases) {
  EXPECT_EQ(shell_from_name("pwsh"), Shell::PowerShell);
  EXPECT_EQ(shell_from_name("powershell_ise"), Shell::PowerShell);
  EXPECT_EQ(shell_from_name("zsh"), Shell::Zsh);
  EXPECT_EQ(shell_from_name("Bash"), std::nullopt);
  EXPECT_EQ(shell_from_name("nu"), std::nullopt);
}

}  // namespace
}  // namespace brv::completions
