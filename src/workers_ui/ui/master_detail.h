#pragma once

// The wide workers screen's split view: the worker list (the "master") on
// the left beside the selected worker's detail pane, the pane with the focus
// framed in cyan, and the filter input under the list while it is typed.
//
//   ╭ Workers / ord ──────────╮╭ orders ────────────────────────────╮
//   │ NAME          STATUS    ││  Overview │ Runs │ Env             │
//   │▸ orders       HEALTHY   ││                                    │
//   │/ ord█                   ││                                    │
//   ╰─────────────────────────╯╰────────────────────────────────────╯

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "workers_ui/app/worker_data.h"
#include "tui/frame.h"
#include "tui/rect.h"

namespace brv::workers_ui::ui {

// The parameters of one split view, filled by the caller for every frame.
struct MasterDetail {
  std::string detail_title;  // already padded with a space on each side
  std::string master_title;  // "Workers"
  std::optional<std::string> filter;
  std::uint16_t master_width = 35;
  bool detail_focused = false;
  bool filter_editing = false;
  // When set, the rows the list pane shows are added to it.
  std::vector<const app::WorkerRow*>* shown_rows = nullptr;
};

// What the detail pane shows: the selected worker's detail state, drawn in
// its tab. The detail drawing keeps its tables' selections in the state.
struct DetailContext {
  std::optional<std::string> worker_id;  // the selected worker's, if any
  std::optional<app::DetailTab> tab;     // none when it has no detail state
  std::map<std::string, app::WorkerDetail, std::less<>>& details;
  std::uint64_t tick_count = 0;  // turns the loading spinners
};

// The list pane's title: " Workers " without a filter, " Workers (/) " with
// an empty one, " Workers / ord " with the filter "ord".
std::string master_title(const MasterDetail& view);

// Splits `area` into the list pane (`master_width` columns) and the detail
// pane (at least 40 columns, the rest). `rows` are the rows the worker
// filter keeps, in list order; `selected` indexes them. Without a selected
// worker or detail state the detail pane reads "Select a worker to view
// details".
void draw_master_detail(tui::Frame& frame, tui::Rect area, const MasterDetail& view, const std::vector<const app::WorkerRow*>& rows,
                        std::size_t selected, const DetailContext& detail);

}  // namespace brv::workers_ui::ui
