#pragma once

#include <string_view>

#include "output/color_stream.h"
#include "output/styled_stream.h"

namespace brv::output {

// Status lines on standard error (commands write them through their
// context). Each is written in one formatted write; a failed write is
// ignored.
//   success: "✔" (green) SP message LF
//   warning: "warning:" (bold yellow) SP message LF
//   hint:    SP SP "hint:" (bold cyan) SP text (dim) LF
// A line break inside the text is written unchanged (no second label).
void write_success_to(StyledStream& stream, std::string_view message);
void write_warning_to(StyledStream& stream, std::string_view message);
// The success and warning lines on a plain colour-aware stream the caller
// created once for several lines.
void write_success(ColorStream& stream, std::string_view message);
void write_warning(ColorStream& stream, std::string_view message);
// The hint line on a StyledStream (also used for the hint lines of errors).
void write_hint_to(StyledStream& stream, std::string_view text);

}  // namespace brv::output
