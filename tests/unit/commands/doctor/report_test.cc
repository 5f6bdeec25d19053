// The doctor's report: alignment, hint lines, the summary's forms, and which
// parts carry colour.
#include "commands/doctor/report.h"

#include <gtest/gtest.h>

#include "support/captured_file.h"

namespace brv::commands::doctor {
namespace {

// Renders into a captured file through a styled stream using the given colour handling, and
// returns the bytes written.
std::string rendered(const std::vector<DoctorCheck>& results, output::ColorKind colours) {
  testing::CapturedFile file;
  output::StyledStream stream(output::ColorStream(file.fd(), colours), false);
  render_doctor_report(stream, results);
  return file.contents();
}

std::string plain(const std::vector<DoctorCheck>& results) { return rendered(results, output::ColorKind::Strip); }

// The name column is as wide as the longest name. A row is two spaces, the padded name, two
// spaces, the mark, two spaces and the detail. "Resolved workspace" has 18 characters, so details
// start at column 2+18+2+1+2 = 25, and hint lines get 25 spaces.
TEST(DoctorReportTest, NamesArePaddedToTheLongestAndHintsStartUnderTheDetails) {
  const std::vector<DoctorCheck> results = {
      passed_check(kConfigCheck, "/home/ada/.config/brivel"),
      warning_check(kResolvedWorkspaceCheck, "No workspace selected.", "Run `brv login` first."),
  };
  EXPECT_EQ(plain(results),
            "\n"
            "  Config              ✔  /home/ada/.config/brivel\n"
            "  Resolved workspace  !  No workspace selected.\n"
            "                         hint: Run `brv login` first.\n"
            "\n"
            "  1 passed, 1 warning\n"
            "\n");
  // The width comes from this run's names.
  EXPECT_EQ(plain({passed_check(kConfigCheck, "x"), warning_check("ab", "y", "z")}),
            "\n  Config  ✔  x\n  ab      !  y\n             hint: z\n\n  1 passed, 1 warning\n\n");
}

// The layout is a blank line, the rows, a blank line, the summary and a blank line. The summary
// names only non-zero counts, uses "warnings" for more than one, and is just two spaces when there
// are no results.
TEST(DoctorReportTest, TheSummaryNamesOnlyCountsAboveZero) {
  const DoctorCheck ok = passed_check(kConfigCheck, "d");
  const DoctorCheck warn = warning_check(kConfigCheck, "d");
  const struct {
    std::vector<DoctorCheck> results;
    std::string summary;
  } cases[] = {
      {{ok, ok}, "  2 passed\n"},
      {{warn}, "  1 warning\n"},
      {{warn, warn}, "  2 warnings\n"},
      {{ok, warn, warn, ok, ok}, "  3 passed, 2 warnings\n"},
      {{}, "  \n"},
  };
  for (const auto& c : cases) {
    const std::string report = plain(c.results);
    // Guards the substr and compare below against a report too short for the expected summary.
    ASSERT_GE(report.size(), c.summary.size() + 2);
    EXPECT_EQ(report.substr(report.size() - c.summary.size() - 1), c.summary + "\n") << report;
    // The character before the summary must be the newline of the blank separator line.
    EXPECT_EQ(report.compare(report.size() - c.summary.size() - 2, 1, "\n"), 0) << report;
  }
  EXPECT_EQ(plain({}), "\n\n  \n\n");
}

// Only the marks and the hint carry colour: a green pass mark, a bold yellow warning mark, a bold
// cyan "hint:" and dim hint text. Names, details and the summary stay plain.
TEST(DoctorReportTest, OnlyTheMarksAndTheHintCarryColour) {
  const std::string report = rendered({passed_check(kConfigCheck, "dir"), warning_check("Token", "none", "log in")},
                                      output::ColorKind::PassThrough);
  EXPECT_EQ(report,
            "\n"
            "  Config  \x1b[32m✔\x1b[0m  dir\n"
            "  Token   \x1b[1m\x1b[33m!\x1b[0m  none\n"
            "             \x1b[1m\x1b[36mhint:\x1b[0m \x1b[2mlog in\x1b[0m\n"
            "\n"
            "  1 passed, 1 warning\n"
            "\n");
}

TEST(DoctorReportTest, AMultiLineHintIsIndentedOnItsFirstLineOnly) {
  // With the one-character name "N", the detail column is 2+1+2+1+2 = 8, and only the hint's first
  // line gets that indent.
  EXPECT_EQ(plain({warning_check("N", "d", "one\ntwo")}), "\n  N  !  d\n        hint: one\ntwo\n\n  1 warning\n\n");
}

}  // namespace
}  // namespace brv::commands::doctor
