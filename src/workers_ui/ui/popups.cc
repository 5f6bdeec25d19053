/*
 * Draws the confirmation, help and error popups. The confirmation and help popups size themselves
 * from their line count, capped below the frame height, centre themselves with centered_rect and
 * clear the cells beneath before drawing, so the screen underneath does not show through. The
 * error screen builds centred lines and hands them to message_panel, which covers the whole frame.
 */
#include "tui/rect.h"
#include "workers_ui/ui/popups.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "output/server_text.h"
#include "tui/layout.h"
#include "tui/paragraph.h"
#include "tui/tabs.h"
#include "workers_ui/ui/elements.h"
#include "workers_ui/ui/wrap_text.h"

namespace brv::workers_ui::ui {
namespace {

constexpr std::uint16_t kConfirmMinWidth = 30;
constexpr std::uint16_t kConfirmMaxWidth = 60;
constexpr std::uint16_t kHelpWidth = 60;

// Caps a row count at `limit` and narrows it to the terminal's 16-bit coordinates.
std::uint16_t clamp_rows(std::size_t rows, std::uint16_t limit) {
  return static_cast<std::uint16_t>(std::min<std::size_t>(rows, limit));
}

tui::Line dismiss_line() { return tui::Line("Press any key to dismiss", tui::Style().dim()); }

}  // namespace

void draw_confirm_popup(tui::Frame& frame, std::string_view question) {
  const tui::Rect area = frame.area();
  // Four fifths of the frame, kept between 30 and 60 columns: 100 columns give 80, clamped to 60,
  // and 30 columns give 24, raised to 30.
  const auto width = static_cast<std::uint16_t>(
      std::clamp<std::uint32_t>(4u * area.width / 5u, kConfirmMinWidth, kConfirmMaxWidth));
  // Two columns fewer than the popup, to leave room for the borders.
  std::vector<tui::Line> lines = wrap_text_lines(output::sanitize_server_text(question), width - 2u).collect();
  // The +4 counts the two borders, the blank line and the yes/no line appended below, and the
  // total is capped at the frame height less 2.
  const std::uint16_t height = clamp_rows(lines.size() + 4, tui::saturating_sub(area.height, 2));
  const tui::Rect popup = tui::centered_rect(area, width, height);

  frame.render_widget(tui::Clear{}, popup);
  // Appended after the height was computed, which already counted these two lines.
  lines.emplace_back();
  lines.push_back(tui::Line{tui::Span("[y]", tui::Style().bold()), tui::Span(" yes  "), tui::Span("[n]", tui::Style().bold()), tui::Span(" no")});
  const tui::Block block =
      tui::Block::bordered().border_set(tui::kRoundedBorder).border_style(tui::Style().fg(tui::Color::Yellow));
  frame.render_widget(tui::Paragraph(tui::Text(std::move(lines))).block(block).alignment(tui::Alignment::Center), popup);
}

void draw_help_popup(tui::Frame& frame, const std::vector<app::HelpEntry>& entries) {
  std::vector<tui::Line> lines;
  // The +3 covers the leading blank line, the trailing blank line and the dismiss line.
  lines.reserve(entries.size() + 3);
  lines.emplace_back();
  for (const app::HelpEntry& entry : entries) {
    lines.push_back(tui::Line{tui::Span(fmt::format("  {:<18}", entry.key), tui::Style().bold()), tui::Span(std::string(entry.description))});
  }
  lines.emplace_back();
  lines.push_back(dismiss_line().centered());

  const tui::Rect area = frame.area();
  // The +2 adds the borders. The cap is the frame height less 4, so extra entries are cut at the
  // bottom.
  const std::uint16_t height = clamp_rows(lines.size() + 2, tui::saturating_sub(area.height, 4));
  const tui::Rect popup = tui::centered_rect(area, kHelpWidth, height);
  frame.render_widget(tui::Clear{}, popup);
  tui::Block block = styled_block("Help");
  // styled_block supplies the rounded borders and bold title; only the border colour changes here.
  block.border_style(tui::Style().fg(tui::Color::Cyan));
  frame.render_widget(tui::Paragraph(tui::Text(std::move(lines))).block(block), popup);
}

void draw_error_screen(tui::Frame& frame, std::string_view title, const app::ErrorPopup& error) {
  std::vector<tui::Line> lines;
  lines.emplace_back();
  lines.push_back(tui::Line("Error", tui::Style().fg(tui::Color::Red).bold()));
  lines.emplace_back();
  lines.push_back(tui::Line(output::sanitize_server_text(error.message)));
  if (error.hint) {
    lines.emplace_back();
    lines.push_back(tui::Line{tui::Span("hint: ", tui::Style().fg(tui::Color::Cyan).bold()),
                         tui::Span(output::sanitize_server_text(*error.hint), tui::Style().dim())});
  }
  lines.emplace_back();
  lines.push_back(dismiss_line());
  // Every line is centred, including the message and the hint.
  for (tui::Line& line : lines) line.alignment = tui::Alignment::Center;
  message_panel(frame, frame.area(), title, std::move(lines));
}

}  // namespace brv::workers_ui::ui
