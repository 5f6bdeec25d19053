#include "workers_ui/ui/elements.h"

#include <fmt/format.h>

#include <algorithm>

#include "output/server_text.h"
#include "tui/paragraph.h"

namespace brv::tui::ui {

Block styled_block(std::string_view title, std::optional<Line> bottom) {
  Block block = Block::bordered()
                    .border_set(kRoundedBorder)
                    .title_style(Style().bold())
                    .title(Line(fmt::format(" {} ", title)));
  if (bottom) block.title_bottom(std::move(*bottom));
  return block;
}

Line key_hints_line(const std::vector<KeyHint>& hints) {
  Line line;
  line.spans.emplace_back(" ");
  for (std::size_t i = 0; i < hints.size(); ++i) {
    if (i > 0) line.spans.emplace_back(std::string(kKeyHintSeparator), Style().dim());
    line.spans.emplace_back(std::string(hints[i].key), Style().bold().dim());
    line.spans.emplace_back(fmt::format(" {}", hints[i].description), Style().dim());
  }
  line.spans.emplace_back(" ");
  return line;
}

void message_panel(Frame& frame, Rect area, std::string_view title, std::vector<Line> lines,
                   std::optional<Line> bottom) {
  const Block block = styled_block(title, std::move(bottom));
  const Rect inner = block.inner(area);
  frame.render_widget(block, area);
  const std::size_t count = lines.size();
  const auto height = static_cast<std::uint16_t>(std::min<std::size_t>(inner.height, count));
  const auto offset = static_cast<std::uint16_t>(count <= inner.height ? (inner.height - count) / 2 : 0);
  const Rect text_area{static_cast<std::uint16_t>(inner.x + 2), static_cast<std::uint16_t>(inner.y + offset),
                       static_cast<std::uint16_t>(inner.width >= 4 ? inner.width - 4 : 0), height};
  frame.render_widget(Paragraph(Text(std::move(lines))).alignment(Alignment::Center).wrap(Wrap{false}),
                      text_area.intersection(inner));
}

void retry_panel(Frame& frame, Rect area, std::string_view error) {
  const Rect rows{area.x, static_cast<std::uint16_t>(area.y + area.height / 2), area.width, 2};
  Text text{Line(std::string(error), Style().fg(Color::Red)), Line("Press r to retry", Style().dim())};
  frame.render_widget(Paragraph(std::move(text)).alignment(Alignment::Center), rows.intersection(area));
}

Line labelled_line(std::string_view label, std::string value) {
  return Line{Span(fmt::format("  {:<15}", label), Style().fg(Color::Cyan)), Span(std::move(value))};
}

Line header_line(std::string_view label, Span value) {
  return Line{Span(std::string(label), Style().fg(Color::Cyan)), std::move(value)};
}

std::string server_text(std::string_view text) { return output::sanitize_server_text(text); }

Line rule_line(std::size_t indent, std::size_t width) {
  std::string text(indent, ' ');
  for (std::size_t i = 0; i < width; ++i) text += "\u2500";
  return Line(std::move(text), Style().dim());
}

std::string format_timestamp(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), 'T', ' ');
  while (!out.empty() && out.back() == 'Z') out.pop_back();
  if (const auto dot = out.find('.'); dot != std::string::npos) out.resize(dot);
  return out;
}

std::string_view spinner_frame(std::uint64_t tick) { return kSpinnerFrames[tick % kSpinnerFrames.size()]; }

Line loading_line(std::uint64_t tick, std::string_view text) {
  return Line(fmt::format("{} {}", spinner_frame(tick), text), Style().dim());
}

Table styled_table(Row header, std::vector<Row> rows, std::vector<Constraint> widths) {
  header.style = Style().bold().dim();
  header.height = 1;
  for (auto& row : rows) row.height = 1;
  return Table(std::move(rows), std::move(widths))
      .header(std::move(header))
      .column_spacing(1)
      .highlight_style(Style().bg(Color::DarkGray).bold())
      .highlight_symbol(std::string(kHighlightSymbol))
      .highlight_spacing(HighlightSpacing::WhenSelected);
}

}  // namespace brv::tui::ui
