/*
 * Builds the one-line status message. The text is cut at its first "<", its white-space runs are
 * joined by single spaces, and a long result is cut at a character boundary with an ellipsis
 * added.
 */
#include "workers_ui/app/status.h"

#include "output/unicode.h"
#include "text/utf8.h"

namespace brv::workers_ui::app {

std::string sanitize_status_text(std::string_view text) {
  if (const auto less_than = text.find('<'); less_than != std::string_view::npos) {
    text = text.substr(0, less_than);  // the trimming is done by the split below
  }
  std::string line;
  for (const std::string& piece : output::split_whitespace(text)) {
    if (!line.empty()) line.push_back(' ');
    line.append(piece);
  }
  // A result of exactly 120 bytes is kept whole, without the ellipsis.
  if (line.size() <= kStatusTextLimit) return line;
  line.resize(text::floor_char_boundary(line, kStatusTextLimit));
  line.append("…");
  return line;
}

StatusMessage make_status_message(StatusKind kind, std::string_view text, platform::Clock::SteadyTime now) {
  return StatusMessage{sanitize_status_text(text), kind, now};
}

}  // namespace brv::workers_ui::app
