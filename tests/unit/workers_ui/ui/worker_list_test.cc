/*
 * Checks the worker list. worker_health_label maps a row's health to a styled label, and
 * worker_row and worker_table build full (name, id, status) or compact (name, status) tables.
 * draw_filter_line draws the filter prompt over its whole row, and draw_worker_list_screen draws
 * the list screen from the app state. ListScreen draws that screen at a given size after a test
 * loads workers and changes the worker screen's filter, selection or screen stack.
 */
#include "workers_ui/ui/worker_list.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "unit/workers_ui/app/app_fixture.h"
#include "unit/workers_ui/ui/ui_fixture.h"

namespace brv::workers_ui::ui {
namespace {

using app::testing::AppFixture;
using app::testing::worker;
using testing::cell_of;
using testing::column_of;
using testing::draw_into;
using testing::row_of;
using testing::shows;
using testing::trimmed_row;

// The worker's id is "wrk_" plus its name. `known` and `health` are placed straight into the row.
app::WorkerRow row(std::string name, bool known, std::optional<std::string> health) {
  return app::WorkerRow{worker("wrk_" + name, name), known, std::move(health)};
}

// Until a row is known it shows a dim ellipsis, even if it has an old health word. A known row
// with no word shows a dim dash. Only the exact lowercase words healthy, warning and error are
// coloured. Any other word, "Healthy" included, is upper-cased and dim.
TEST(WorkerListTest, HealthLabels) {
  struct Case {
    bool known;
    std::optional<std::string> health;
    tui::Span label;
  };
  const tui::Style dim = tui::Style().dim();
  const Case cases[] = {
      {false, std::nullopt, tui::Span("\u2026", dim)},
      {false, "healthy", tui::Span("\u2026", dim)},  // an old word is not shown while re-reading
      {true, std::nullopt, tui::Span("\u2014", dim)},
      {true, "healthy", tui::Span("HEALTHY", tui::Style().fg(tui::Color::Green))},
      {true, "warning", tui::Span("WARNING", tui::Style().fg(tui::Color::Yellow))},
      {true, "error", tui::Span("ERROR", tui::Style().fg(tui::Color::Red))},
      {true, "Healthy", tui::Span("HEALTHY", dim)},
      {true, "needs_configuration", tui::Span("NEEDS_CONFIGURATION", dim)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.health.value_or("<none>"));
    EXPECT_EQ(worker_health_label(row("a", c.known, c.health)), c.label);
  }
}

// The full row has three cells with a dim id in the middle. The compact row drops the id, so its
// status is cell 1.
TEST(WorkerListTest, FullAndCompactRows) {
  const app::WorkerRow r = row("orders", true, "healthy");
  const tui::Row full = worker_row(r, false);
  ASSERT_EQ(full.cells.size(), 3u);
  EXPECT_EQ(full.cells[0].content.lines[0].plain(), "orders");
  EXPECT_EQ(full.cells[1].content.lines[0].spans[0], tui::Span("wrk_orders", tui::Style().dim()));
  EXPECT_EQ(full.cells[2].content.lines[0].plain(), "HEALTHY");
  EXPECT_EQ(full.style, tui::Style());
  const tui::Row compact = worker_row(r, true);
  ASSERT_EQ(compact.cells.size(), 2u);
  EXPECT_EQ(compact.cells[1].content.lines[0].plain(), "HEALTHY");
}

// Compact columns start after a two-column highlight area, so the header reads "  NAME". The
// header is bold and dim, and the selected row gets the arrow and a dark gray background.
// Selecting row 1 of two in four rows needs no scroll, so the offset stays 0.
TEST(WorkerListTest, CompactTableHasNameAndStatusOnly) {
  const app::WorkerRow a = row("alpha", true, "error"), b = row("beta", false, std::nullopt);
  WorkerTable table = worker_table({&a, &b}, 1, true);
  EXPECT_EQ(table.state.selected, 1u);
  EXPECT_EQ(table.state.offset, 0u);
  const tui::Buffer buffer = draw_into(30, 4, [&](tui::Frame& f) { f.render_stateful_widget(table.table, f.area(), table.state); });
  EXPECT_EQ(trimmed_row(buffer, 0), "  NAME              STATUS");
  EXPECT_EQ(trimmed_row(buffer, 1), "  alpha             ERROR");
  EXPECT_EQ(trimmed_row(buffer, 2), "\u25b8 beta              \u2026");
  EXPECT_EQ(buffer.at(2, 0).modifier, tui::Modifier::Bold | tui::Modifier::Dim);
  EXPECT_EQ(buffer.at(2, 2).bg, tui::Color::DarkGray);
}

// The row is first filled with red x's. Afterwards the whole row is filter text and spaces in the
// default colour, so draw_filter_line clears every cell it owns. Only the slash (bold) and the
// cursor are cyan.
TEST(WorkerListTest, FilterLineClearsItsRow) {
  const tui::Buffer buffer = draw_into(12, 1, [](tui::Frame& f) {
    f.buffer().set_string(0, 0, "xxxxxxxxxxxx", tui::Style().fg(tui::Color::Red));
    draw_filter_line(f, "ord", f.area());
  });
  EXPECT_EQ(buffer.row_text(0), "/ ord\u2588      ");
  EXPECT_EQ(buffer.at(0, 0).fg, tui::Color::Cyan);
  EXPECT_EQ(buffer.at(0, 0).modifier, tui::Modifier::Bold);
  EXPECT_EQ(buffer.at(2, 0).fg, tui::Color::Reset);
  EXPECT_EQ(buffer.at(5, 0).fg, tui::Color::Cyan);
  EXPECT_EQ(buffer.at(8, 0).fg, tui::Color::Reset);
}

struct ListScreen : AppFixture {
  tui::Buffer draw(std::uint16_t width, std::uint16_t height) {
    return draw_into(width, height, [&](tui::Frame& f) { draw_worker_list_screen(f, app, "Workers"); });
  }
};

// NAME is at column 3, after the border and the highlight area. The first worker is selected with
// no selection set, and ids are dim. The hints sit on the bottom border, row 7.
TEST(WorkerListTest, ScreenShowsTheFullTableAndItsHints) {
  ListScreen s;
  s.load_workers({worker("wrk_1", "orders"), worker("wrk_2", "billing")});
  const tui::Buffer buffer = s.draw(99, 8);
  EXPECT_EQ(row_of(buffer, "\u256d Workers \u2500\u2500\u2500\u2500"), 0);
  EXPECT_EQ(column_of(buffer, 1, "NAME"), 3);
  EXPECT_GT(column_of(buffer, 1, "ID"), 3);
  EXPECT_GT(column_of(buffer, 1, "STATUS"), column_of(buffer, 1, "ID"));
  EXPECT_EQ(column_of(buffer, 2, "\u25b8 orders"), 1);
  EXPECT_EQ(cell_of(buffer, "wrk_2").modifier, tui::Modifier::Dim);
  EXPECT_EQ(row_of(buffer, "\u2191\u2193 navigate \u00b7 / filter \u00b7 enter view detail \u00b7 r refresh \u00b7 "
                           "esc back \u00b7 ? help \u00b7 q quit"),
            7);
}

// An empty filter still reserves row 6, the last inside row, for "/ " and the cursor, and it keeps
// every worker listed.
TEST(WorkerListTest, EmptyFilterStillTakesTheLastRow) {
  ListScreen s;
  s.load_workers({worker("wrk_1", "orders")});
  app::worker_screen(s.app).filter = "";
  const tui::Buffer buffer = s.draw(60, 8);
  // Border, three columns of prompt and cursor, 55 spaces and a border add up to the width of 60.
  EXPECT_EQ(trimmed_row(buffer, 6), "\u2502/ \u2588" + std::string(55, ' ') + "\u2502");
  EXPECT_TRUE(shows(buffer, "orders"));
}

// With no match the header stays, and the filter line is still on row 6.
TEST(WorkerListTest, FilterMatchingNothingLeavesTheHeader) {
  ListScreen s;
  s.load_workers({worker("wrk_1", "orders"), worker("wrk_2", "billing")});
  app::worker_screen(s.app).filter = "zzz";
  const tui::Buffer buffer = s.draw(60, 8);
  EXPECT_TRUE(shows(buffer, "NAME"));
  EXPECT_FALSE(shows(buffer, "orders"));
  EXPECT_FALSE(shows(buffer, "billing"));
  EXPECT_EQ(row_of(buffer, "/ zzz\u2588"), 6);
}

// Ten data rows are visible and index 24 (worker-25) must be the last of them. The offset becomes
// 15, so worker-16 to worker-25 fill rows 2 to 11.
TEST(WorkerListTest, SelectionBelowTheViewBecomesTheLastVisibleRow) {
  ListScreen s;
  std::vector<records::Worker> workers;
  for (int i = 1; i <= 30; ++i) workers.push_back(worker(fmt::format("wrk_{}", i), fmt::format("worker-{:02}", i)));
  s.load_workers(std::move(workers));
  app::worker_screen(s.app).selected = 24;
  // 13 rows: two borders, the header and 10 data rows.
  const tui::Buffer buffer = s.draw(80, 13);
  EXPECT_EQ(row_of(buffer, "worker-16"), 2);
  EXPECT_EQ(row_of(buffer, "\u25b8 worker-25"), 11);
  EXPECT_FALSE(shows(buffer, "worker-15"));
  EXPECT_FALSE(shows(buffer, "worker-26"));
}

// With a capability screen on top, the list screen draws only its titled block and no table.
TEST(WorkerListTest, NothingButTheBlockWhenAnotherScreenIsOnTop) {
  ListScreen s;
  s.load_workers({worker("wrk_1", "orders")});
  s.app.screens.push_back(app::CapabilityScreen{"wrk_1", "k", "", 0});
  const tui::Buffer buffer = s.draw(60, 6);
  EXPECT_FALSE(shows(buffer, "NAME"));
  EXPECT_TRUE(shows(buffer, "Workers"));
}

}  // namespace
}  // namespace brv::workers_ui::ui
