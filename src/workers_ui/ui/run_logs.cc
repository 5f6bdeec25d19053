/*
 * Draws the run logs screen. Header lines describing the run come first, followed by either a
 * one-line placeholder or the log text cut into display lines at the inner width. Header and log
 * are scrolled together as one list starting `scroll` lines down, and only the lines that fit the
 * view are built. display_lines is refreshed from the logs at the current width on every frame
 * that has logs to show.
 */
#include "workers_ui/ui/run_logs.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "api/run_error_message.h"
#include "output/unicode.h"
#include "text/utf8.h"
#include "tui/paragraph.h"
#include "workers_ui/ui/capability_screen.h"
#include "workers_ui/ui/elements.h"

namespace brv::workers_ui::ui {
namespace {

// The width of the "  Error    " label, so that wrapped error rows line up under the first row's
// text.
constexpr std::size_t kRunLabelWidth = 11;

tui::Span exit_text(const std::optional<std::int64_t>& code) {
  // A missing exit code shows as a yellow dash; zero is green and any other code is red.
  if (!code) return tui::Span(std::string(kPlaceholderDash), tui::Style().fg(tui::Color::Yellow));
  return tui::Span(std::to_string(*code), tui::Style().fg(*code == 0 ? tui::Color::Green : tui::Color::Red));
}

// The message packed greedily into rows of at most `width` characters; a
// longer word stands alone on its row, unbroken.
std::vector<std::string> wrap_error(std::string_view message, std::size_t width) {
  // Starts with one empty row, so an empty message yields a single empty row.
  std::vector<std::string> rows(1);
  std::vector<std::size_t> lengths(1, 0);
  for (std::string& word : output::split_whitespace(message)) {
    const std::size_t length = text::char_count(word);
    // The first word of a row is always placed, even when it is wider than `width`.
    if (rows.back().empty()) {
      rows.back() = std::move(word);
      lengths.back() = length;
    } else if (lengths.back() + length + 1 > width) {
      rows.push_back(std::move(word));
      lengths.push_back(length);
    } else {
      rows.back() += ' ';
      rows.back() += word;
      lengths.back() += length + 1;
    }
  }
  return rows;
}

std::vector<tui::Line> header_lines(const records::Run& run, std::size_t inner_width) {
  std::vector<tui::Line> lines;
  lines.push_back(header_line("  Run      ", tui::Span(server_text(run.run_id))));
  lines.push_back(header_line("  Name     ", tui::Span(server_text(run.name))));
  const bool has_actor = run.actor_name && !run.actor_name->empty();
  lines.push_back(header_line("  Actor    ", tui::Span(has_actor ? server_text(*run.actor_name) : std::string("-"))));
  lines.push_back(header_line("  Exit     ", exit_text(run.exit_code)));
  if (const std::optional<std::string_view> message = api::run_error_message(run)) {
    // When the view is narrower than the label, nothing is left for the text, so each word gets a
    // row of its own.
    const std::size_t available = inner_width >= kRunLabelWidth ? inner_width - kRunLabelWidth : 0;
    bool first = true;
    for (std::string& row : wrap_error(server_text(*message), available)) {
      // Continuation rows are indented by eleven spaces under the first row's text.
      tui::Span label = first ? tui::Span("  Error    ", tui::Style().fg(tui::Color::Cyan)) : tui::Span(std::string(kRunLabelWidth, ' '));
      lines.push_back(tui::Line{std::move(label), tui::Span(std::move(row))});
      first = false;
    }
  }
  lines.push_back(header_line("  Started  ", tui::Span(server_text(format_timestamp(run.started_at)))));
  // A run without an end time shows "running".
  const std::string ended = run.ended_at ? server_text(format_timestamp(*run.ended_at)) : "running";
  lines.push_back(header_line("  Ended    ", tui::Span(ended)));
  lines.push_back(rule_line(2, 40));
  return lines;
}

}  // namespace

void draw_run_logs_screen(tui::Frame& frame, const app::TuiApp& app) {
  if (app.screens.empty()) return;
  const auto* screen = std::get_if<app::RunLogsScreen>(&app.screens.back());
  if (!screen) return;

  const std::vector<KeyHint> hints = {
      {"\u2191\u2193", "scroll"}, {"c", "copy"}, {"esc", "back"}, {"?", "help"}, {"q", "quit"}};
  const tui::Block block = styled_block(screen_breadcrumb(app), key_hints_line(hints));
  const tui::Rect inner = block.inner(frame.area());
  frame.render_widget(block, frame.area());

  std::vector<tui::Line> header = header_lines(screen->run, inner.width);
  // The log part: one of two placeholders, or the cut lines of the log text.
  std::optional<tui::Line> placeholder;
  // A placeholder takes up one line of the log part.
  std::size_t log_count = 1;
  if (screen->loading) {
    placeholder = tui::Line("  Loading logs...", tui::Style().dim());
  } else if (screen->logs.empty()) {
    placeholder = tui::Line("  (no logs)", tui::Style().dim());
  } else {
    screen->display_lines.update(screen->logs, inner.width);
    log_count = screen->display_lines.size();
  }

  // Only the lines inside the view are built: the view starts `scroll` lines down.
  const std::size_t total = header.size() + log_count;
  const std::size_t first = std::min<std::size_t>(screen->scroll, total);
  const std::size_t last = std::min<std::size_t>(first + inner.height, total);
  std::vector<tui::Line> visible;
  visible.reserve(last - first);
  for (std::size_t i = first; i < last; ++i) {
    if (i < header.size()) {
      // Each index is visited once per frame, so the header line can be moved out.
      visible.push_back(std::move(header[i]));
    } else if (placeholder) {
      visible.push_back(*placeholder);
    } else {
      // Log lines are sanitized only when they are built for the view.
      visible.emplace_back(server_text(screen->display_lines.line(i - header.size())));
    }
  }
  frame.render_widget(tui::Paragraph(tui::Text(std::move(visible))), inner);
}

}  // namespace brv::workers_ui::ui
