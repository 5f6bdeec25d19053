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

namespace brv::tui::ui {
namespace {

const std::vector<KeyHint> kListHints = {
    {"\u2191\u2193", "navigate"}, {"/", "filter"}, {"enter", "view detail"}, {"r", "refresh"},
    {"esc", "back"},              {"?", "help"},   {"q", "quit"},
};

}  // namespace

Span worker_health_label(const app::WorkerRow& row) {
  if (!row.health_known) return Span(std::string(kLoadingEllipsis), Style().dim());
  if (!row.health) return Span(std::string(kPlaceholderDash), Style().dim());
  const std::string& word = *row.health;
  const std::string text = text::ascii_upper(output::sanitize_server_text(word));
  if (word == "healthy") return Span(text, Style().fg(Color::Green));
  if (word == "warning") return Span(text, Style().fg(Color::Yellow));
  if (word == "error") return Span(text, Style().fg(Color::Red));
  return Span(text, Style().dim());
}

Row worker_row(const app::WorkerRow& row, bool compact) {
  std::vector<TableCell> cells;
  cells.emplace_back(output::sanitize_server_text(row.worker.name));
  if (!compact) cells.emplace_back(Span(output::sanitize_server_text(row.worker.worker_id), Style().dim()));
  cells.emplace_back(worker_health_label(row));
  return Row(std::move(cells));
}

WorkerTable worker_table(const std::vector<const app::WorkerRow*>& rows, std::size_t selected, bool compact) {
  std::vector<Row> table_rows;
  table_rows.reserve(rows.size());
  for (const app::WorkerRow* row : rows) table_rows.push_back(worker_row(*row, compact));
  Row header = compact ? Row({TableCell("NAME"), TableCell("STATUS")})
                       : Row({TableCell("NAME"), TableCell("ID"), TableCell("STATUS")});
  std::vector<Constraint> widths =
      compact ? std::vector<Constraint>{Constraint::min(10), Constraint::length(10)}
              : std::vector<Constraint>{Constraint::min(12), Constraint::length(20), Constraint::length(10)};
  return WorkerTable{styled_table(std::move(header), std::move(table_rows), std::move(widths)),
                     TableState{selected, 0}};
}

void draw_filter_line(Frame& frame, std::string_view filter, Rect area) {
  frame.render_widget(Clear{}, area);
  Line line{Span("/ ", Style().fg(Color::Cyan).bold()), Span(output::sanitize_server_text(filter)),
            Span("\u2588", Style().fg(Color::Cyan))};
  frame.render_widget(Paragraph(Text(std::move(line))), area);
}

void draw_worker_list_screen(Frame& frame, const app::TuiApp& app, std::string_view title) {
  const Block block = styled_block(title, key_hints_line(kListHints));
  const Rect inner = block.inner(frame.area());
  frame.render_widget(block, frame.area());

  const auto* screen = std::get_if<app::WorkersScreen>(&app.screens.back());
  if (screen == nullptr) return;

  std::vector<const app::WorkerRow*> rows;
  for (const std::size_t i : app::filter_worker_rows(app.worker_data.rows, screen->filter)) {
    rows.push_back(&app.worker_data.rows[i]);
  }

  Rect table_area = inner;
  Rect filter_area;
  if (screen->filter) {
    const auto parts = Layout::vertical({Constraint::min(1), Constraint::length(1)}).split(inner);
    table_area = parts[0];
    filter_area = parts[1];
  }
  WorkerTable table = worker_table(rows, screen->selected, false);
  frame.render_stateful_widget(table.table, table_area, table.state);
  if (screen->filter) draw_filter_line(frame, *screen->filter, filter_area);
}

}  // namespace brv::tui::ui
