#pragma once

#include <vector>

#include "commands/doctor/doctor_check.h"
#include "output/styled_stream.h"

namespace brv::commands::doctor {

// Prints the findings on `err` (standard error) in list order:
//
//   <empty line>
//     <name padded to the longest>  <mark>  <detail>
//     <W + 7 spaces>hint: <hint>          (only with a hint)
//   <empty line>
//     <n> passed, <m> warning(s)          (a part only when its count is > 0)
//   <empty line>
//
// The mark is "✔" (green) for a passed check and "!" (bold yellow) for a
// warning; "hint:" is bold cyan and the hint text dim. Nothing else is
// styled. Every piece goes through the stream's hyperlink-aware writer, so a
// detail's hyperlink reaches a terminal that takes one. Write failures are
// ignored.
void render_doctor_report(output::StyledStream& err, const std::vector<DoctorCheck>& results);

}  // namespace brv::commands::doctor
