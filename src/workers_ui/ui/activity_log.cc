/*
 * Draws the activity log as a popup over the frame: a bold header row, then one line per entry in
 * fixed columns, plus the selected entry's error. draw_activity_log sizes and centres the popup
 * and keeps the scroll offset around the selection. It then has entry_line build each row, and
 * error_line the row under the selected one. The helpers truncate and pad by UTF-8 characters, not
 * bytes, so non-ASCII labels keep the columns aligned.
 */
#include "tui/rect.h"
#include "workers_ui/ui/activity_log.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "output/server_text.h"
#include "text/utf8.h"
#include "tui/layout.h"
#include "tui/paragraph.h"
#include "workers_ui/ui/elements.h"

namespace brv::workers_ui::ui {
namespace {

constexpr std::uint16_t kMaxWidth = 100;
// Labels are cut to 34 characters and padded to 35, so at least one space always separates a label
// from the status column.
constexpr std::size_t kLabelChars = 34;
constexpr std::size_t kLabelColumn = 35;

// The first `count` characters of UTF-8 text.
std::string first_chars(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only lead bytes start a character. Once `count` are seen, the text is cut before the next
    // lead byte: count 2 on "añb" keeps "añ". Shorter text comes back whole.
    if (text::is_continuation_byte(text[i])) continue;
    if (seen == count) return std::string(text.substr(0, i));
    ++seen;
  }
  return std::string(text);
}

// Filled with spaces up to `width` characters.
std::string pad_right(std::string text, std::size_t width) {
  const std::size_t count = text::char_count(text);
  if (count < width) text.append(width - count, ' ');
  return text;
}

tui::Color status_color(std::optional<std::uint16_t> status) {
  if (!status) return tui::Color::DarkGray;
  if (*status >= 200 && *status <= 299) return tui::Color::Green;
  if (*status >= 400 && *status <= 499) return tui::Color::Yellow;
  if (*status >= 500 && *status <= 599) return tui::Color::Red;
  return tui::Color::DarkGray;
}

std::string duration_text(std::chrono::nanoseconds duration) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
  // Under a second is whole milliseconds (999 gives "999ms"); from there it is seconds with one
  // decimal, so 1500 ms gives "1.5s".
  if (ms < 1000) return fmt::format("{}ms", ms);
  return fmt::format("{:.1f}s", std::chrono::duration<double>(duration).count());
}

std::string age_text(platform::Clock::SteadyTime at, platform::Clock::SteadyTime now) {
  // An entry stamped after now counts as zero seconds. Under a minute shows seconds, then whole
  // minutes rounded down, so 119 seconds is "1m".
  const auto seconds = now > at ? std::chrono::duration_cast<std::chrono::seconds>(now - at).count() : 0;
  if (seconds < 60) return fmt::format("{}s", seconds);
  return fmt::format("{}m", seconds / 60);
}

tui::Line log_header_line() {
  // The two leading spans take the place of the selection marker and the check mark. The widths 6,
  // 35, 6 and 5 match the columns entry_line writes, so the titles sit over their values.
  return tui::Line{tui::Span("  "), tui::Span("  "),
              tui::Span(fmt::format("{:<6}{:<35}{:>6}  {:>5}  AGO", "MTD", "ACTION", "STATUS", "TIME"), tui::Style().bold().dim())};
}

tui::Line entry_line(const app::ActivityEntry& entry, bool selected, platform::Clock::SteadyTime now) {
  const bool failed = entry.error.has_value();
  // A status of zero is treated like no status, so it shows the placeholder dash in dark gray.
  const std::optional<std::uint16_t> status =
      entry.status && *entry.status != 0 ? entry.status : std::optional<std::uint16_t>();
  const std::string status_text = status ? std::to_string(*status) : std::string(kPlaceholderDash);
  const std::string label = first_chars(output::sanitize_server_text(entry.label), kLabelChars);
  return tui::Line{
      tui::Span(selected ? std::string(kHighlightSymbol) : std::string("  "), tui::Style().bold()),
      tui::Span(failed ? "\u2717 " : "\u2713 ", tui::Style().fg(failed ? tui::Color::Red : tui::Color::Green)),
      tui::Span(fmt::format("{:<6}", entry.method), tui::Style().fg(tui::Color::Cyan)),
      tui::Span(pad_right(label, kLabelColumn)),
      tui::Span(fmt::format("{:>6}", status_text), tui::Style().fg(status_color(status))),
      tui::Span(fmt::format("  {:>5}", duration_text(entry.duration)), tui::Style().dim()),
      tui::Span(fmt::format("  {:>3}", age_text(entry.at, now)), tui::Style().dim()),
  };
}

tui::Line error_line(const std::string& error, std::uint16_t inner_width) {
  // The error is cut to the inner width less eight characters, or to nothing when narrower, which
  // leaves room for the six-space indent.
  const std::string text = first_chars(output::sanitize_server_text(error), tui::saturating_sub(inner_width, 8));
  return tui::Line{tui::Span("      "), tui::Span(text, tui::Style().fg(tui::Color::Red).dim())};
}

}  // namespace

void draw_activity_log(tui::Frame& frame, const app::ActivityLog& log, std::size_t selected, std::size_t& offset,
                       platform::Clock::SteadyTime now) {
  const tui::Rect area = frame.area();
  // The popup is four columns narrower and four rows shorter than the frame, capped at 100
  // columns, centred across and placed above a two-row strip at the bottom.
  const std::uint16_t width = std::min(tui::saturating_sub(area.width, 4), kMaxWidth);
  const std::uint16_t height = tui::saturating_sub(area.height, 4);
  const tui::Rect across = tui::Layout::horizontal({tui::Constraint::min(0), tui::Constraint::length(width), tui::Constraint::min(0)})
                          .flex(tui::Flex::Center)
                          .split(area)[1];
  const tui::Rect down = tui::Layout::vertical({tui::Constraint::min(0), tui::Constraint::length(height), tui::Constraint::length(2)})
                        .flex(tui::Flex::End)
                        .split(area)[1];
  const tui::Rect popup{across.x, down.y, across.width, down.height};

  frame.buffer().clear(popup);
  tui::Block block = styled_block("Activity Log", key_hints_line({{"\u2191\u2193", "scroll"}, {"L/Esc", "close"}}));
  block.border_style(tui::Style().fg(tui::Color::Cyan));
  const tui::Rect inner = block.inner(popup);
  frame.render_widget(block, popup);

  if (log.empty()) {
    // With nothing logged, a single row at the middle of the inner area holds the notice; an inner
    // height of zero gives it no row.
    const tui::Rect middle{inner.x, static_cast<std::uint16_t>(inner.y + inner.height / 2), inner.width,
                      static_cast<std::uint16_t>(inner.height > 0 ? 1 : 0)};
    frame.render_widget(tui::Paragraph(tui::Text(tui::Line("No activity yet.", tui::Style().dim()))).alignment(tui::Alignment::Center),
                        middle);
    return;
  }

  // One window for both: the entries listed and the range the selection is
  // kept in. The header takes the first row and the error line the last.
  const std::size_t window = inner.height >= 2 ? inner.height - 2u : 0u;
  selected = std::min(selected, log.size() - 1);
  // Example: with window 8, offset 0 and selection 12, the offset moves to 5 and entries 5 to 12
  // are shown; selecting 3 from there moves it back to 3. A zero window pins the offset to the
  // selection.
  if (window == 0 || selected < offset) {
    offset = selected;
  } else if (selected >= offset + window) {
    offset = selected - window + 1;
  }

  frame.mark_animated();  // the ages count up
  std::vector<tui::Line> lines;
  lines.push_back(log_header_line());
  const std::size_t end = std::min(log.size(), offset + window);
  for (std::size_t i = offset; i < end; ++i) {
    const app::ActivityEntry& entry = log[i];
    lines.push_back(entry_line(entry, i == selected, now));
    // Only the selected entry's error gets a line, which is why the window keeps one row spare.
    if (i == selected && entry.error) lines.push_back(error_line(*entry.error, inner.width));
  }
  frame.render_widget(tui::Paragraph(tui::Text(std::move(lines))), inner);
}

}  // namespace brv::workers_ui::ui
