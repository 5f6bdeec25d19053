/*
 * Implements the shared look declared in elements.h. styled_block is the frame that the panels
 * here and most screens draw inside. message_panel and retry_panel centre their text inside a
 * given area. Both styled_table overloads pass through list_styled, so eager and lazily built
 * tables get the same header, spacing and highlight bar. The text helpers only format strings and
 * lines; loading_line's frame overload also marks the frame as animated.
 */
#include "workers_ui/ui/elements.h"

#include <fmt/format.h>

#include <algorithm>

#include "output/server_text.h"
#include "tui/paragraph.h"

namespace brv::workers_ui::ui {

tui::Block styled_block(std::string_view title, std::optional<tui::Line> bottom) {
  tui::Block block = tui::Block::bordered()
                    .border_set(tui::kRoundedBorder)
                    .title_style(tui::Style().bold())
                    .title(tui::Line(fmt::format(" {} ", title)));
  // The bottom title is set only when one is given.
  if (bottom) block.title_bottom(std::move(*bottom));
  return block;
}

tui::Line key_hints_line(const std::vector<KeyHint>& hints) {
  tui::Line line;
  line.spans.emplace_back(" ");
  for (std::size_t i = 0; i < hints.size(); ++i) {
    // The separator goes before every hint except the first, so three hints give two separators.
    if (i > 0) line.spans.emplace_back(std::string(kKeyHintSeparator), tui::Style().dim());
    line.spans.emplace_back(std::string(hints[i].key), tui::Style().bold().dim());
    line.spans.emplace_back(fmt::format(" {}", hints[i].description), tui::Style().dim());
  }
  line.spans.emplace_back(" ");
  return line;
}

void message_panel(tui::Frame& frame, tui::Rect area, std::string_view title, std::vector<tui::Line> lines,
                   std::optional<tui::Line> bottom) {
  const tui::Block block = styled_block(title, std::move(bottom));
  const tui::Rect inner = block.inner(area);
  frame.render_widget(block, area);
  const std::size_t count = lines.size();
  // With an inner area 10 rows high and 3 lines, height is 3 and offset is (10-3)/2 = 3. With 12
  // lines, height is 10 and offset is 0, so the text starts at the top and the last lines are cut.
  const auto height = static_cast<std::uint16_t>(std::min<std::size_t>(inner.height, count));
  const auto offset = static_cast<std::uint16_t>(count <= inner.height ? (inner.height - count) / 2 : 0);
  const tui::Rect text_area{static_cast<std::uint16_t>(inner.x + 2), static_cast<std::uint16_t>(inner.y + offset),
                       static_cast<std::uint16_t>(inner.width >= 4 ? inner.width - 4 : 0), height};
  frame.render_widget(tui::Paragraph(tui::Text(std::move(lines))).alignment(tui::Alignment::Center).wrap(tui::Wrap{false}),
                      text_area.intersection(inner));
}

void retry_panel(tui::Frame& frame, tui::Rect area, std::string_view error) {
  // Two rows starting at the middle row; the intersection clips them when `area` is shorter than
  // that.
  const tui::Rect rows{area.x, static_cast<std::uint16_t>(area.y + area.height / 2), area.width, 2};
  tui::Text text{tui::Line(std::string(error), tui::Style().fg(tui::Color::Red)), tui::Line("Press r to retry", tui::Style().dim())};
  frame.render_widget(tui::Paragraph(std::move(text)).alignment(tui::Alignment::Center), rows.intersection(area));
}

tui::Line labelled_line(std::string_view label, std::string value) {
  // The label is padded to 15 columns after two spaces, so values start at column 17. A longer
  // label is not cut and pushes the value right.
  return tui::Line{tui::Span(fmt::format("  {:<15}", label), tui::Style().fg(tui::Color::Cyan)), tui::Span(std::move(value))};
}

tui::Line header_line(std::string_view label, tui::Span value) {
  return tui::Line{tui::Span(std::string(label), tui::Style().fg(tui::Color::Cyan)), std::move(value)};
}

std::string server_text(std::string_view text) { return output::sanitize_server_text(text); }

tui::Line rule_line(std::size_t indent, std::size_t width) {
  std::string text(indent, ' ');
  // Each U+2500 adds three bytes in UTF-8 but one column on screen.
  for (std::size_t i = 0; i < width; ++i) text += "\u2500";
  return tui::Line(std::move(text), tui::Style().dim());
}

std::string format_timestamp(std::string_view text) {
  std::string out(text);
  // Every 'T' in the text is replaced, not only the date-time separator.
  std::replace(out.begin(), out.end(), 'T', ' ');
  while (!out.empty() && out.back() == 'Z') out.pop_back();
  // Text without a '.' keeps its seconds and everything after them.
  if (const auto dot = out.find('.'); dot != std::string::npos) out.resize(dot);
  return out;
}

// The tick is taken modulo the ten frames, so tick 13 shows frame 3.
std::string_view spinner_frame(std::uint64_t tick) { return kSpinnerFrames[tick % kSpinnerFrames.size()]; }

tui::Line loading_line(std::uint64_t tick, std::string_view text) {
  return tui::Line(fmt::format("{} {}", spinner_frame(tick), text), tui::Style().dim());
}

tui::Line loading_line(tui::Frame& frame, std::uint64_t tick, std::string_view text) {
  // An animated frame makes draw_if_changed redraw even when the state has not changed, which is
  // what keeps the spinner turning.
  frame.mark_animated();
  return loading_line(tick, text);
}

namespace {

tui::Table list_styled(tui::Table table, tui::Row header) {
  // The header's own style and height are overwritten, so every table header looks the same and is
  // one line tall.
  header.style = tui::Style().bold().dim();
  header.height = 1;
  return std::move(table)
      .header(std::move(header))
      .column_spacing(1)
      .highlight_style(tui::Style().bg(tui::Color::DarkGray).bold())
      .highlight_symbol(std::string(kHighlightSymbol))
      .highlight_spacing(tui::HighlightSpacing::WhenSelected);
}

}  // namespace

tui::Table styled_table(tui::Row header, std::vector<tui::Row> rows, std::vector<tui::Constraint> widths) {
  // Every eagerly given row is forced to a single line.
  for (auto& row : rows) row.height = 1;
  return list_styled(tui::Table(std::move(rows), std::move(widths)), std::move(header));
}

tui::Table styled_table(tui::Row header, std::size_t row_count, std::function<tui::Row(std::size_t)> make_row,
                        std::vector<tui::Constraint> widths) {
  // Rows are built by make_row only when drawn, and their heights are left as make_row sets them.
  return list_styled(tui::Table(row_count, std::move(make_row), std::move(widths)), std::move(header));
}

}  // namespace brv::workers_ui::ui
