/*
 * Draws the status toast: the message is cleaned of server text, cut to fit about half the frame
 * width, and framed by its icon and a space on each side. The result is drawn as a one-row
 * paragraph in the second-to-last row, with its right end two columns before the frame's right
 * edge.
 */
#include "workers_ui/ui/toast.h"

#include <fmt/format.h>

#include <algorithm>

#include "output/server_text.h"
#include "tui/graphemes.h"
#include "tui/paragraph.h"
#include "workers_ui/ui/elements.h"

namespace brv::workers_ui::ui {

std::string_view toast_icon(app::StatusKind kind) {
  return kind == app::StatusKind::Success ? "\u2713 " : "\u26a0 ";
}

// Any text that doesn't fit gets the ellipsis added after the cut, so the result can be one
// ellipsis wider than max_columns. For example, "abcdef" with 4 columns gives "abcd…".
std::string cut_toast_text(std::string_view text, std::size_t max_columns) {
  if (tui::display_width(text) <= max_columns) return std::string(text);
  std::string out;
  std::size_t used = 0;
  for (const tui::Grapheme& g : tui::graphemes(text)) {
    // Stops at the first grapheme that would overflow, so a wide character near the limit is
    // dropped whole rather than split.
    if (used + static_cast<std::size_t>(g.width) > max_columns) break;
    out += g.symbol;
    used += static_cast<std::size_t>(g.width);
  }
  out += kLoadingEllipsis;
  return out;
}

void draw_toast(tui::Frame& frame, const app::StatusMessage& status) {
  const tui::Rect area = frame.area();
  const std::string_view icon = toast_icon(status.kind);
  const tui::Color color = status.kind == app::StatusKind::Success ? tui::Color::Green : tui::Color::Yellow;

  // This is a signed value so that narrow frames can go below zero. With an 80-column frame and a
  // two-column icon, the room is 40 - 2 - 4 = 34. Any negative room becomes 0, which leaves only
  // the ellipsis.
  const long room = static_cast<long>(area.width / 2) - static_cast<long>(tui::display_width(icon)) - 4;
  const std::string message = cut_toast_text(output::sanitize_server_text(status.text),
                                             room > 0 ? static_cast<std::size_t>(room) : 0);
  const std::string text = fmt::format(" {}{} ", icon, message);

  // Frames narrower than 3 columns give a width of 0, and nothing is drawn.
  const std::size_t limit = area.width >= 2 ? area.width - 2u : 0u;
  const auto width = static_cast<std::uint16_t>(std::min(tui::display_width(text), limit));
  if (width == 0) return;
  // On a frame less than 2 rows high, the toast falls back to the top row.
  const auto y = static_cast<std::uint16_t>(area.height >= 2 ? area.y + area.height - 2 : area.y);
  const auto x = static_cast<std::uint16_t>(area.width >= width + 2 ? area.x + area.width - width - 2 : area.x);
  frame.render_widget(tui::Paragraph(tui::Text(tui::Line{tui::Span(text, tui::Style().fg(color).bold())})), tui::Rect{x, y, width, 1});
}

}  // namespace brv::workers_ui::ui
