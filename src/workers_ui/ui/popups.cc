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

namespace brv::tui::ui {
namespace {

constexpr std::uint16_t kConfirmMinWidth = 30;
constexpr std::uint16_t kConfirmMaxWidth = 60;
constexpr std::uint16_t kHelpWidth = 60;

std::uint16_t clamp_rows(std::size_t rows, std::uint16_t limit) {
  return static_cast<std::uint16_t>(std::min<std::size_t>(rows, limit));
}

Line dismiss_line() { return Line("Press any key to dismiss", Style().dim()); }

}  // namespace

void draw_confirm_popup(Frame& frame, std::string_view question) {
  const Rect area = frame.area();
  const auto width = static_cast<std::uint16_t>(
      std::clamp<std::uint32_t>(4u * area.width / 5u, kConfirmMinWidth, kConfirmMaxWidth));
  std::vector<Line> lines = wrap_text_lines(output::sanitize_server_text(question), width - 2u).collect();
  const std::uint16_t height = clamp_rows(lines.size() + 4, saturating_sub(area.height, 2));
  const Rect popup = centered_rect(area, width, height);

  frame.render_widget(Clear{}, popup);
  lines.emplace_back();
  lines.push_back(Line{Span("[y]", Style().bold()), Span(" yes  "), Span("[n]", Style().bold()), Span(" no")});
  const Block block =
      Block::bordered().border_set(kRoundedBorder).border_style(Style().fg(Color::Yellow));
  frame.render_widget(Paragraph(Text(std::move(lines))).block(block).alignment(Alignment::Center), popup);
}

void draw_help_popup(Frame& frame, const std::vector<app::HelpEntry>& entries) {
  std::vector<Line> lines;
  lines.reserve(entries.size() + 3);
  lines.emplace_back();
  for (const app::HelpEntry& entry : entries) {
    lines.push_back(Line{Span(fmt::format("  {:<18}", entry.key), Style().bold()), Span(std::string(entry.description))});
  }
  lines.emplace_back();
  lines.push_back(dismiss_line().centered());

  const Rect area = frame.area();
  const std::uint16_t height = clamp_rows(lines.size() + 2, saturating_sub(area.height, 4));
  const Rect popup = centered_rect(area, kHelpWidth, height);
  frame.render_widget(Clear{}, popup);
  Block block = styled_block("Help");
  block.border_style(Style().fg(Color::Cyan));
  frame.render_widget(Paragraph(Text(std::move(lines))).block(block), popup);
}

void draw_error_screen(Frame& frame, std::string_view title, const app::ErrorPopup& error) {
  std::vector<Line> lines;
  lines.emplace_back();
  lines.push_back(Line("Error", Style().fg(Color::Red).bold()));
  lines.emplace_back();
  lines.push_back(Line(output::sanitize_server_text(error.message)));
  if (error.hint) {
    lines.emplace_back();
    lines.push_back(Line{Span("hint: ", Style().fg(Color::Cyan).bold()),
                         Span(output::sanitize_server_text(*error.hint), Style().dim())});
  }
  lines.emplace_back();
  lines.push_back(dismiss_line());
  for (Line& line : lines) line.alignment = Alignment::Center;
  message_panel(frame, frame.area(), title, std::move(lines));
}

}  // namespace brv::tui::ui
