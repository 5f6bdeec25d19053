/*
 * Lays out the wide workers view. The area is split into a fixed-width list pane and a detail
 * pane, and each pane's border colour follows the focus flag. The list pane holds the worker
 * table, plus a one-row filter input at the bottom while the filter is being edited. The detail
 * pane looks up the selected worker's state in the details map and draws the active tab from it.
 */
#include "workers_ui/ui/master_detail.h"

#include <fmt/format.h>

#include <utility>

#include "tui/block.h"
#include "tui/layout.h"
#include "tui/paragraph.h"
#include "workers_ui/ui/worker_detail.h"
#include "workers_ui/ui/worker_list.h"

namespace brv::workers_ui::ui {
namespace {

// A pane: rounded borders, a bold title, cyan borders while it has the focus
// and dim ones otherwise.
tui::Block pane(std::string title, bool focused) {
  return tui::Block::bordered()
      .border_set(tui::kRoundedBorder)
      .title_style(tui::Style().bold())
      .border_style(focused ? tui::Style().fg(tui::Color::Cyan) : tui::Style().dim())
      .title(tui::Line(std::move(title)));
}

}  // namespace

std::string master_title(const MasterDetail& view) {
  // No filter at all leaves the bare title; an empty filter shows "(/)" to signal that filtering
  // is open.
  if (!view.filter) return fmt::format(" {} ", view.master_title);
  if (view.filter->empty()) return fmt::format(" {} (/) ", view.master_title);
  return fmt::format(" {} / {} ", view.master_title, *view.filter);
}

void draw_master_detail(tui::Frame& frame, tui::Rect area, const MasterDetail& view, const std::vector<const app::WorkerRow*>& rows,
                        std::size_t selected, const DetailContext& detail) {
  const std::vector<tui::Rect> parts =
      tui::Layout::horizontal({tui::Constraint::length(view.master_width), tui::Constraint::min(40)}).split(area);

  const tui::Block list_block = pane(master_title(view), !view.detail_focused);
  const tui::Rect list_inner = list_block.inner(parts[0]);
  frame.render_widget(list_block, parts[0]);
  tui::Rect table_area = list_inner;
  // The filter row is reserved only while the filter is being edited. A filter that has been set
  // but is not being edited shows only in the title.
  if (view.filter_editing) {
    const std::vector<tui::Rect> rows_and_filter =
        tui::Layout::vertical({tui::Constraint::min(1), tui::Constraint::length(1)}).split(list_inner);
    table_area = rows_and_filter[0];
    if (view.filter) draw_filter_line(frame, *view.filter, rows_and_filter[1]);
  }
  // worker_table adds the rows it shows to shown_rows when that pointer is set.
  WorkerTable table = worker_table(rows, selected, true, view.shown_rows);
  frame.render_stateful_widget(table.table, table_area, table.state);

  const tui::Block detail_block = pane(view.detail_title, view.detail_focused);
  const tui::Rect detail_inner = detail_block.inner(parts[1]);
  frame.render_widget(detail_block, parts[1]);
  if (!detail.worker_id || !detail.tab) {
    frame.render_widget(tui::Paragraph(tui::Text(tui::Line("Select a worker to view details", tui::Style().dim()))), detail_inner);
    return;
  }
  const auto found = detail.details.find(*detail.worker_id);
  // A selected worker with no entry in the map leaves the detail pane blank inside its border.
  if (found == detail.details.end()) return;
  draw_worker_detail(frame, found->second, detail_inner, *detail.tab, detail.tick_count);
}

}  // namespace brv::workers_ui::ui
