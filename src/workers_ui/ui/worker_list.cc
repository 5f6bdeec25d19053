/*
 * Builds the worker table from the app's rows and draws the whole-screen worker list. The screen's
 * filter gives row indices, which become pointers in list order. A lazily filled table then makes
 * only the visible rows and draws them with the screen's selection. worker_table also has a
 * compact form that drops the ID column.
 */
#include "workers_ui/ui/worker_list.h"

#include <string>
#include <variant>

#include "output/server_text.h"
#include "text/ascii.h"
#include "workers_ui/app/filters.h"
#include "tui/layout.h"
#include "tui/paragraph.h"
#include "tui/tabs.h"
#include "workers_ui/ui/elements.h"

namespace brv::workers_ui::ui {
namespace {

const std::vector<KeyHint> kListHints = {
    {"\u2191\u2193", "navigate"}, {"/", "filter"}, {"enter", "view detail"}, {"r", "refresh"},
    {"esc", "back"},              {"?", "help"},   {"q", "quit"},
};

}  // namespace

tui::Span worker_health_label(const app::WorkerRow& row) {
  // A health not yet known shows "…", and a known health that is empty shows a dash. The colour
  // checks below compare the raw word, while the upper-cased, sanitized copy is what gets shown.
  if (!row.health_known) return tui::Span(std::string(kLoadingEllipsis), tui::Style().dim());
  if (!row.health) return tui::Span(std::string(kPlaceholderDash), tui::Style().dim());
  const std::string& word = *row.health;
  const std::string text = text::ascii_upper(output::sanitize_server_text(word));
  if (word == "healthy") return tui::Span(text, tui::Style().fg(tui::Color::Green));
  if (word == "warning") return tui::Span(text, tui::Style().fg(tui::Color::Yellow));
  if (word == "error") return tui::Span(text, tui::Style().fg(tui::Color::Red));
  return tui::Span(text, tui::Style().dim());
}

tui::Row worker_row(const app::WorkerRow& row, bool compact) {
  std::vector<tui::TableCell> cells;
  cells.emplace_back(output::sanitize_server_text(row.worker.name));
  if (!compact) cells.emplace_back(tui::Span(output::sanitize_server_text(row.worker.worker_id), tui::Style().dim()));
  cells.emplace_back(worker_health_label(row));
  return tui::Row(std::move(cells));
}

WorkerTable worker_table(const std::vector<const app::WorkerRow*>& rows, std::size_t selected, bool compact,
                         std::vector<const app::WorkerRow*>* shown) {
  // Only the rows in view are made: a list of a thousand workers costs a
  // frame what its visible rows cost.
  auto make_row = [rows, compact, shown](std::size_t i) {
    // Rows are appended in the order the table asks for them while drawing.
    if (shown != nullptr) shown->push_back(rows[i]);
    return worker_row(*rows[i], compact);
  };
  tui::Row header = compact ? tui::Row({tui::TableCell("NAME"), tui::TableCell("STATUS")})
                       : tui::Row({tui::TableCell("NAME"), tui::TableCell("ID"), tui::TableCell("STATUS")});
  std::vector<tui::Constraint> widths =
      compact ? std::vector<tui::Constraint>{tui::Constraint::min(10), tui::Constraint::length(10)}
              : std::vector<tui::Constraint>{tui::Constraint::min(12), tui::Constraint::length(20), tui::Constraint::length(10)};
  // A fresh state is made on every call. No scroll offset is kept between frames here; only
  // `selected` carries over.
  return WorkerTable{styled_table(std::move(header), rows.size(), std::move(make_row), std::move(widths)),
                     tui::TableState{selected, 0}};
}

void draw_filter_line(tui::Frame& frame, std::string_view filter, tui::Rect area) {
  // Wipes whatever is beneath the row before the line is drawn.
  frame.render_widget(tui::Clear{}, area);
  tui::Line line{tui::Span("/ ", tui::Style().fg(tui::Color::Cyan).bold()), tui::Span(output::sanitize_server_text(filter)),
            tui::Span("\u2588", tui::Style().fg(tui::Color::Cyan))};
  frame.render_widget(tui::Paragraph(tui::Text(std::move(line))), area);
}

void draw_worker_list_screen(tui::Frame& frame, const app::TuiApp& app, std::string_view title,
                             std::vector<const app::WorkerRow*>* shown) {
  const tui::Block block = styled_block(title, key_hints_line(kListHints));
  const tui::Rect inner = block.inner(frame.area());
  frame.render_widget(block, frame.area());

  // The screen stack must not be empty. If the top screen isn't a WorkersScreen, only the block is
  // drawn.
  const auto* screen = std::get_if<app::WorkersScreen>(&app.screens.back());
  if (screen == nullptr) return;

  std::vector<const app::WorkerRow*> rows;
  // The filter gives indices into app.worker_data.rows, and these are turned into pointers to
  // those rows.
  for (const std::size_t i : app::filter_worker_rows(app.worker_data.rows, screen->filter)) {
    rows.push_back(&app.worker_data.rows[i]);
  }

  tui::Rect table_area = inner;
  tui::Rect filter_area;
  // A filter that is present but empty still takes the last row.
  if (screen->filter) {
    const auto parts = tui::Layout::vertical({tui::Constraint::min(1), tui::Constraint::length(1)}).split(inner);
    table_area = parts[0];
    filter_area = parts[1];
  }
  WorkerTable table = worker_table(rows, screen->selected, false, shown);
  frame.render_stateful_widget(table.table, table_area, table.state);
  // Drawn after the table, so it sits over the area kept for it below the table.
  if (screen->filter) draw_filter_line(frame, *screen->filter, filter_area);
}

}  // namespace brv::workers_ui::ui
