/*
 * Renders the doctor results as an aligned list followed by a one-line tally. render_doctor_report
 * pads each name to the longest one so the marks line up. doctor_summary_line counts the warnings
 * and treats every other result as passed.
 */
#include "commands/doctor/report.h"

#include <algorithm>
#include <string>

#include "output/style.h"

namespace brv::commands::doctor {

namespace {

std::string doctor_summary_line(const std::vector<DoctorCheck>& results) {
  const auto warnings =
      static_cast<std::size_t>(std::count_if(results.begin(), results.end(), [](const DoctorCheck& c) {
        return c.warning;
      }));
  // With no results, both counts are 0 and the summary line is just two spaces.
  const std::size_t passed = results.size() - warnings;
  std::string line = "  ";
  if (passed > 0) line += std::to_string(passed) + " passed";
  if (warnings > 0) {
    if (passed > 0) line += ", ";
    // For example, 8 passed and 1 warning gives "  8 passed, 1 warning".
    line += std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
  }
  line += '\n';
  return line;
}

}  // namespace

void render_doctor_report(output::StyledStream& err, const std::vector<DoctorCheck>& results) {
  std::size_t width = 0;
  for (const DoctorCheck& check : results) width = std::max(width, check.name.size());
  // The 7 columns are the two-space lead, the two-space gap, the one-column mark and the next
  // two-space gap, so "hint:" starts under the detail.
  const std::string hint_indent(width + 7, ' ');

  (void)err.write("\n");
  for (const DoctorCheck& check : results) {
    std::string name(check.name);
    // resize only pads here; it never truncates, because width is the largest name size.
    name.resize(width, ' ');
    const char* mark_style = check.warning ? output::style::kWarningLabel : output::style::kSuccessLabel;
    const char* mark = check.warning ? "!" : "✔";
    (void)err.write_pieces({"  ", name, "  ", mark_style, mark, output::style::kReset, "  ", check.detail, "\n"});
    if (check.hint) {
      (void)err.write_pieces({hint_indent, output::style::kHintLabel, "hint:", output::style::kReset, " ",
                              output::style::kDim, *check.hint, output::style::kReset, "\n"});
    }
  }
  (void)err.write("\n");
  (void)err.write(doctor_summary_line(results));
  (void)err.write("\n");
}

}  // namespace brv::commands::doctor
