/*
 * Checks the two-pane workers view drawn by draw_master_detail: the list title built from the
 * filter, where the panes split, which border focus highlights, the filter line shown while
 * editing, and what the detail pane shows for a worker with and without detail state. Each test
 * changes a field of `view` or the worker screen's selected index and then calls draw. draw
 * rebuilds the filtered rows and the detail context from the app state on every call, so each
 * buffer reflects the fields as they are at that moment.
 */
#include "workers_ui/ui/master_detail.h"

#include <gtest/gtest.h>

#include "workers_ui/app/filters.h"
#include "workers_ui/app/selection.h"
#include "unit/workers_ui/app/app_fixture.h"
#include "unit/workers_ui/ui/screen_fixture.h"

namespace brv::workers_ui::ui {
namespace {

using app::testing::AppFixture;
using app::testing::worker;
using testing::column_of;
using testing::draw_into;

// Two workers, the first selected with its detail state; the view drawn in
// a 100 × 12 area as the workers screen would.
struct MasterDetailTest : ::testing::Test {
  AppFixture f;
  // Going by PanesSplitAtTheMasterWidth, 35 is the master pane's width: its block covers columns 0
  // to 34 and the detail block starts at column 35.
  MasterDetail view{"  ", "Workers", std::nullopt, 35, false, false};
  MasterDetailTest() { f.load_workers({worker("w_1", "orders"), worker("w_2", "billing")}); }

  // The rows are pointers into worker_data.rows, so that vector must not change between building
  // them and drawing.
  tui::Buffer draw(std::uint16_t width = 100) {
    app::WorkersScreen& screen = app::worker_screen(f.app);
    std::vector<const app::WorkerRow*> rows;
    // filter_worker_rows yields indices into the unfiltered rows, not copies.
    for (std::size_t i : app::filter_worker_rows(f.app.worker_data.rows, view.filter)) {
      rows.push_back(&f.app.worker_data.rows[i]);
    }
    const app::WorkerDetail* detail = app::selected_worker_detail(screen, f.app.worker_data);
    // The tab is nullopt when the selected worker has no detail state, as for billing or for an
    // index past the rows.
    DetailContext context{app::selected_worker_id(screen, f.app.worker_data),
                          detail ? std::optional<app::DetailTab>(detail->tab) : std::nullopt,
                          f.app.worker_data.details, f.app.tick_count};
    return draw_into(width, 12, [&](tui::Frame& frame) {
      draw_master_detail(frame, frame.area(), view, rows, screen.selected, context);
    });
  }
};

// No filter gives a plain title, an empty filter shows "(/)", and a filter's text follows a slash.
// Each title is drawn from column 1, right after the corner, and column 2 holds its first letter
// in bold.
TEST_F(MasterDetailTest, ListTitleFollowsTheFilter) {
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {std::nullopt, " Workers "}, {"", " Workers (/) "}, {"ord", " Workers / ord "}};
  for (const auto& [filter, title] : cases) {
    view.filter = filter;
    EXPECT_EQ(master_title(view), title);
    const tui::Buffer buf = draw();
    EXPECT_EQ(column_of(buf, 0, title), 1) << title;
    EXPECT_EQ(buf.at(2, 0).modifier & tui::Modifier::Bold, tui::Modifier::Bold) << title;
  }
}

// At width 100 the master block takes columns 0 to 34 and the detail block 35 to 99. The detail
// title starts at 36, one column past its corner.
TEST_F(MasterDetailTest, PanesSplitAtTheMasterWidth) {
  view.detail_title = " orders ";
  const tui::Buffer buf = draw();
  EXPECT_EQ(buf.at(0, 0).symbol(), "\u256d");
  EXPECT_EQ(buf.at(34, 0).symbol(), "\u256e");
  EXPECT_EQ(buf.at(35, 0).symbol(), "\u256d");
  EXPECT_EQ(buf.at(99, 11).symbol(), "\u256f");
  EXPECT_EQ(column_of(buf, 0, " orders "), 36);
  EXPECT_EQ(column_of(buf, 1, "NAME"), 3);  // after the highlight symbol's column
  EXPECT_GE(column_of(buf, 1, "STATUS"), 0);
}

// Row 5 is a plain side-border row. The focused pane's border is cyan, and the other pane's border
// keeps the default colour and is dimmed.
TEST_F(MasterDetailTest, FocusColoursTheBorder) {
  tui::Buffer buf = draw();
  EXPECT_EQ(buf.at(0, 5).fg, tui::Color::Cyan);
  EXPECT_EQ(buf.at(0, 5).modifier, tui::Modifier::None);
  EXPECT_EQ(buf.at(35, 5).fg, tui::Color::Reset);
  EXPECT_EQ(buf.at(35, 5).modifier, tui::Modifier::Dim);
  view.detail_focused = true;
  buf = draw();
  EXPECT_EQ(buf.at(0, 5).fg, tui::Color::Reset);
  EXPECT_EQ(buf.at(0, 5).modifier, tui::Modifier::Dim);
  EXPECT_EQ(buf.at(35, 5).fg, tui::Color::Cyan);
}

// Row 10 is the last row inside the 12-row blocks. The filter line appears there only while
// editing, and it ends in a block cursor.
TEST_F(MasterDetailTest, FilterLineOnlyWhileEditing) {
  view.filter = "ord";
  tui::Buffer buf = draw();
  EXPECT_EQ(column_of(buf, 10, "/ ord"), -1);
  view.filter_editing = true;
  buf = draw();
  EXPECT_EQ(column_of(buf, 10, "/ ord\u2588"), 1);
  EXPECT_EQ(buf.at(1, 10).fg, tui::Color::Cyan);
}

TEST_F(MasterDetailTest, DetailPane) {
  tui::Buffer buf = draw();
  // The detail pane's inside starts at column 36, and its tab bar begins with a space, so
  // "Overview" lands at 37.
  EXPECT_EQ(column_of(buf, 1, "Overview"), 37);  // the detail drawing's tab bar

  app::worker_screen(f.app).selected = 1;  // billing: no detail state yet
  buf = draw();
  EXPECT_EQ(column_of(buf, 1, "Select a worker to view details"), 36);
  EXPECT_EQ(buf.at(36, 1).modifier, tui::Modifier::Dim);

  // Index 5 is past both rows, so no worker is selected and the placeholder is shown, as it is for
  // billing.
  app::worker_screen(f.app).selected = 5;  // no selected worker
  buf = draw();
  EXPECT_EQ(column_of(buf, 1, "Select a worker to view details"), 36);
}

}  // namespace
}  // namespace brv::workers_ui::ui
