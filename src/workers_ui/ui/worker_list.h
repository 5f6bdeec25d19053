#pragma once

// The worker list: one row per worker with its name, ID and health. Drawn
// whole-screen on a narrow terminal (draw_worker_list_screen) and, in its
// compact form, as the left pane of the wide workers screen.
//
//   NAME                 ID                   STATUS
// ▸ orders-sync          wrk_0123456789abcd   HEALTHY
//   billing              wrk_fedcba98765432   …

#include <cstddef>
#include <string_view>
#include <vector>

#include "workers_ui/app/app.h"
#include "workers_ui/app/worker_data.h"
#include "tui/frame.h"
#include "tui/rect.h"
#include "tui/table.h"
#include "tui/text.h"

namespace brv::workers_ui::ui {

// A table and the state it is drawn with.
struct WorkerTable {
  tui::Table table;
  tui::TableState state;
};

// The STATUS cell of a worker row: "…" while its health is being read, "—"
// when it has none, else the health word in upper case, coloured for
// "healthy", "warning" and "error" (compared exactly) and dim otherwise.
tui::Span worker_health_label(const app::WorkerRow& row);

// One table row: the name, the ID (dim; left out when compact) and the
// health label.
tui::Row worker_row(const app::WorkerRow& row, bool compact);

// The table of the given rows (the ones the filter keeps, in list order)
// with `selected` highlighted. The full form has the columns NAME, ID and
// STATUS; the compact one NAME and STATUS. The state starts at offset 0, so
// the first row stays on top until the selection moves below the view. With
// `shown`, every row the table makes as it is drawn (the rows in view) is
// added to it.
WorkerTable worker_table(const std::vector<const app::WorkerRow*>& rows, std::size_t selected, bool compact,
                         std::vector<const app::WorkerRow*>* shown = nullptr);

// Clears the one-row `area` and draws "/ " (bold cyan), the filter text and
// a cyan cursor block.
void draw_filter_line(tui::Frame& frame, std::string_view filter, tui::Rect area);

// The list-only workers screen over the whole frame, under `title` (the
// breadcrumb of the screen stack): the full worker table and, while the
// screen has a filter text, the filter line in the last row. With `shown`,
// the rows in view are added to it.
void draw_worker_list_screen(tui::Frame& frame, const app::TuiApp& app, std::string_view title,
                             std::vector<const app::WorkerRow*>* shown = nullptr);

}  // namespace brv::workers_ui::ui
