/*
 * Measures styled text and splits raw strings into lines. A line's width is the sum of its spans'
 * widths, and a text's width is that of its widest line.
 */
#include "tui/text.h"

#include <algorithm>

#include "tui/graphemes.h"

namespace brv::tui {

std::size_t Span::width() const { return display_width(content); }

std::size_t Line::width() const {
  std::size_t total = 0;
  for (const auto& span : spans) total += span.width();
  return total;
}

std::string Line::plain() const {
  std::string out;
  for (const auto& span : spans) out += span.content;
  return out;
}

Text Text::raw(std::string_view text) {
  Text out;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A "\r" is dropped only before a "\n". For example, "a\r\nb\n" gives the lines "a" and "b",
    // and an empty string gives no lines.
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.lines.emplace_back(std::string(line));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

std::size_t Text::width() const {
  std::size_t widest = 0;
  for (const auto& line : lines) widest = std::max(widest, line.width());
  return widest;
}

}  // namespace brv::tui
