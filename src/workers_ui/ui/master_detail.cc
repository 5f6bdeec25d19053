#include "workers_ui/ui/master_detail.h"

#include <fmt/format.h>

#include <utility>

#include "tui/block.h"
#include "tui/layout.h"
#include "tui/paragraph.h"
#include "workers_ui/ui/worker_detail.h"
#include "workers_ui/ui/worker_list.h"

namespace brv::tui::ui {
namespace {

// A pane: rounded borders, a bold title, cyan borders while it has the focus
// and dim ones otherwise.
Block pane(std::string title, bool focused) {
  return Block::bordered()
      .border_set(kRoundedBorder)
      .title_style(Style().bold())
      .border_style(focused ? Style().fg(Color::Cyan) : Style().dim())
      .title(Line(std::move(title)));
}

}  // namespace

std::string master_title(const MasterDetail& view) {
  if (!view.filter) return fmt::format(" {} ", view.master_title);
  if (view.filter->empty()) return fmt::format(" {} (/) ", view.master_title);
  return fmt::format(" {} / {} ", view.master_title, *view.filter);
}

void draw_master_detail(Frame& frame, Rect area, const MasterDetail& view, const std::vector<const app::WorkerRow*>& rows,
                        std::size_t selected, const DetailContext& detail) {
  const std::vector<Rect> parts =
      Layout::horizontal({Constraint::length(view.master_width), Constraint::min(40)}).split(area);

  const Block list_block = pane(master_title(view), !view.detail_focused);
  const Rect list_inner = list_block.inner(parts[0]);
  frame.render_widget(list_block, parts[0]);
  Rect table_area = list_inner;
  if (view.filter_editing) {
    const std::vector<Rect> rows_and_filter =
        Layout::vertical({Constraint::min(1), Constraint::length(1)}).split(list_inner);
    table_area = rows_and_filter[0];
    if (view.filter) draw_filter_line(frame, *view.filter, rows_and_filter[1]);
  }
  WorkerTable table = worker_table(rows, selected, true);
  frame.render_stateful_widget(table.table, table_area, table.state);

  const Block detail_block = pane(view.detail_title, view.detail_focused);
  const Rect detail_inner = detail_block.inner(parts[1]);
  frame.render_widget(detail_block, parts[1]);
  if (!detail.worker_id || !detail.tab) {
    frame.render_widget(Paragraph(Text(Line("Select a worker to view details", Style().dim()))), detail_inner);
    return;
  }
  const auto found = detail.details.find(*detail.worker_id);
  if (found == detail.details.end()) return;
  draw_worker_detail(frame, found->second, detail_inner, *detail.tab, detail.tick_count);
}

}  // namespace brv::tui::ui
