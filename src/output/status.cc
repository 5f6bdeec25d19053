/*
 * Each status line is one write_pieces call of label escape, symbol or label, reset, space, text
 * and newline. The returned error is cast away, so a failed write is ignored.
 */
#include "output/status.h"

#include "output/style.h"

namespace brv::output {

void write_success_to(StyledStream& stream, std::string_view message) {
  (void)stream.write_pieces({style::kSuccessLabel, "✔", style::kReset, " ", message, "\n"});
}

void write_success(ColorStream& stream, std::string_view message) {
  (void)stream.write_pieces({style::kSuccessLabel, "✔", style::kReset, " ", message, "\n"});
}

void write_warning(ColorStream& stream, std::string_view message) {
  (void)stream.write_pieces({style::kWarningLabel, "warning:", style::kReset, " ", message, "\n"});
}

// The hint is indented two spaces, and its text is dimmed and closed with its own reset before the
// newline.
void write_hint_to(StyledStream& stream, std::string_view text) {
  (void)stream.write_pieces(
      {"  ", style::kHintLabel, "hint:", style::kReset, " ", style::kDim, text, style::kReset, "\n"});
}

void write_warning_to(StyledStream& stream, std::string_view message) {
  (void)stream.write_pieces({style::kWarningLabel, "warning:", style::kReset, " ", message, "\n"});
}

}  // namespace brv::output
