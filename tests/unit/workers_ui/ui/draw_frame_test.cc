/*
 * Tests draw_tui and draw_tui_frame, which render the whole app state into a buffer: list and
 * split layouts chosen by width, loading, error and empty panels, popups, toasts and no-color
 * mode. Drawing also writes state back into the app: the narrow flag, the worker rows shown and
 * the activity log scroll. The fixture joins gtest with AppFixture, which supplies app and
 * load_workers. Each draw renders into a fresh buffer that the row_of, column_of, cell_of and
 * shows helpers search. Tests read the app after drawing to check what the frame recorded.
 */
#include "workers_ui/ui/draw_frame.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "unit/workers_ui/app/app_fixture.h"
#include "unit/workers_ui/ui/ui_fixture.h"

namespace brv::workers_ui::ui {
namespace {

using namespace std::chrono_literals;
using app::testing::worker;
using testing::cell_of;
using testing::column_of;
using testing::draw_into;
using testing::row_of;
using testing::shows;
using testing::trimmed_row;

struct DrawFrameTest : ::testing::Test, app::testing::AppFixture {
  // Renders the app into a new buffer of exactly width by height cells and returns it.
  tui::Buffer draw(std::uint16_t width, std::uint16_t height) {
    return draw_into(width, height, [&](tui::Frame& f) { draw_tui(f, app); });
  }
  // The workers screen inside app: drawing writes narrow, and reads selected, filter, loading,
  // load_error and focus.
  app::WorkersScreen& screen() { return app::worker_screen(app); }
  // Two workers, with the first marked healthy and its health known, so the wide view can show
  // HEALTHY.
  void loaded() {
    load_workers({worker("wrk_1", "orders"), worker("wrk_2", "billing")});
    app.worker_data.rows[0].health_known = true;
    app.worker_data.rows[0].health = "healthy";
  }
  // Sets the status message that the frame draws as a toast.
  void status(app::StatusKind kind, std::string text) { app.status = app::StatusMessage{std::move(text), kind, {}}; }
};

// Width 99 gives the narrow list with ID and STATUS columns, and width 100 gives the wide form,
// whose compact list has no ID column. The flag is recomputed on every frame, so drawing at 99
// again sets it back.
TEST_F(DrawFrameTest, NarrowAndWideFormsFollowTheWidth) {
  loaded();
  tui::Buffer buffer = draw(99, 12);
  EXPECT_TRUE(screen().narrow);
  EXPECT_EQ(row_of(buffer, "NAME"), 1);
  EXPECT_GT(column_of(buffer, 1, "ID"), 0);
  EXPECT_GT(column_of(buffer, 1, "STATUS"), column_of(buffer, 1, "ID"));
  // Row 11 is the bottom border of a 12-row frame, where the key hints sit.
  EXPECT_EQ(row_of(buffer, "/ filter \u00b7 enter view detail"), 11);

  buffer = draw(100, 12);
  EXPECT_FALSE(screen().narrow);
  EXPECT_EQ(column_of(buffer, 1, "ID"), -1);  // the compact list
  EXPECT_TRUE(shows(buffer, "HEALTHY"));
  EXPECT_EQ(row_of(buffer, "\u2191\u2193 navigate \u00b7 tab switch pane \u00b7 \u2190\u2192 tabs \u00b7 enter select "
                           "\u00b7 r refresh \u00b7 esc back \u00b7 ? help \u00b7 q quit"),
            11);

  draw(99, 12);
  EXPECT_TRUE(screen().narrow);
}

// Each frame records the worker rows its list shows, and only those: a
// health word on any other row cannot change the screen.
TEST_F(DrawFrameTest, EachFrameRecordsTheWorkerRowsItShows) {
  std::vector<records::Worker> workers;
  // A hundred workers cannot fit in 12 rows, so only a window of the list is drawn.
  for (int i = 0; i < 100; ++i) workers.push_back(worker(fmt::format("wrk_{}", i), fmt::format("w{}", i)));
  load_workers(workers);
  auto shown = [&]() -> const std::vector<std::size_t>& { return *app.worker_data.rows_shown; };
  for (const std::uint16_t width : {99, 120}) {  // the list screen and the wide split view
    SCOPED_TRACE(width);
    screen().selected = 0;
    tui::Buffer buffer = draw(width, 12);
    ASSERT_TRUE(app.worker_data.rows_shown);
    for (std::size_t i = 0; i < 100; ++i) {
      // The trailing space keeps "w1" from matching inside "w10" or "w1x".
      const bool on_screen = shows(buffer, fmt::format("w{} ", i));
      EXPECT_EQ(std::count(shown().begin(), shown().end(), i), on_screen ? 1 : 0) << i;
    }
    ASSERT_FALSE(shown().empty());
    EXPECT_EQ(shown().front(), 0u);

    // Selecting the last row scrolls the window, so row 99 is recorded and row 0 is not.
    screen().selected = 99;  // the view follows the selection to the end
    buffer = draw(width, 12);
    EXPECT_TRUE(shows(buffer, "w99"));
    EXPECT_EQ(std::count(shown().begin(), shown().end(), 99u), 1);
    EXPECT_EQ(std::count(shown().begin(), shown().end(), 0u), 0);
  }

  // A filter shows other rows: the ones it keeps.
  screen().selected = 0;
  // rows_shown holds indices into the full row list, so the one row the filter keeps is recorded
  // as 42, not 0.
  screen().filter = "w42";
  draw(120, 12);
  EXPECT_EQ(shown(), std::vector<std::size_t>{42});

  // No list on the screen, no row shown.
  screen().filter.reset();
  // While loading, a panel replaces the list, so the recorded set is present but empty.
  screen().loading = true;
  draw(120, 12);
  EXPECT_TRUE(shown().empty());
}

// In a narrow frame with detail focus, the detail screen takes the whole frame: breadcrumb on row
// 0 and tabs on row 1.
TEST_F(DrawFrameTest, NarrowDetailOpenShowsTheDetailScreen) {
  loaded();
  app.worker_data.details["wrk_1"].worker = worker("wrk_1", "orders");
  screen().focus = app::WorkersFocus::Detail;
  const tui::Buffer buffer = draw(80, 12);
  EXPECT_EQ(row_of(buffer, "brv \u203a Workers \u203a orders"), 0);
  EXPECT_EQ(row_of(buffer, "Overview \u2502 Runs \u2502 Env"), 1);
}

// loading starts out true, and while it is set the stored error is never drawn.
TEST_F(DrawFrameTest, LoadingWinsOverAStoredError) {
  screen().load_error = "Failed to list workers";
  ASSERT_TRUE(screen().loading);
  const tui::Buffer buffer = draw(60, 9);
  EXPECT_EQ(row_of(buffer, "Loading workers..."), 4);  // inner rows 1-7: offset (7 - 1) / 2
  EXPECT_EQ(cell_of(buffer, "Loading").modifier, tui::Modifier::Dim);
  EXPECT_FALSE(shows(buffer, "Failed"));
  // 60 columns less two corners leaves 58 border dashes, and no hint text appears in them while
  // loading.
  EXPECT_EQ(trimmed_row(buffer, 8), "\u2570" + [] {
    std::string s;
    for (int i = 0; i < 58; ++i) s += "\u2500";
    return s;
  }() + "\u256f");  // no hints
}

// With loading off and an error stored, the panel shows a red bold title, a blank row, the error
// text, and a retry hint.
TEST_F(DrawFrameTest, FailedAndEmptyForms) {
  screen().loading = false;
  screen().load_error = "Failed to list workers (500)";
  tui::Buffer buffer = draw(60, 10);  // inner rows 1-8: middle row 1 + 4
  EXPECT_EQ(row_of(buffer, "Failed to load workers"), 4);
  EXPECT_EQ(cell_of(buffer, "Failed to load").fg, tui::Color::Red);
  EXPECT_EQ(cell_of(buffer, "Failed to load").modifier, tui::Modifier::Bold);
  EXPECT_EQ(trimmed_row(buffer, 5), "\u2502" + std::string(58, ' ') + "\u2502");
  EXPECT_EQ(row_of(buffer, "Failed to list workers (500)"), 6);
  EXPECT_EQ(row_of(buffer, " r retry \u00b7 ? help \u00b7 q quit "), 9);

  screen().load_error.reset();
  buffer = draw(60, 10);
  EXPECT_EQ(row_of(buffer, "No workers found."), 5);
  // A 17-column text centred in 58 inner columns starts at 1 + 41 / 2 = 21.
  EXPECT_EQ(column_of(buffer, 5, "No workers found."), 1 + (58 - 17) / 2);
  // The empty list offers refresh rather than retry.
  EXPECT_EQ(row_of(buffer, " r refresh \u00b7 esc back \u00b7 ? help \u00b7 q quit "), 9);
}

TEST_F(DrawFrameTest, ConfirmPopupWidth) {
  loaded();
  app.popup = app::ConfirmTriggerPopup{tasks::Trigger{records::CapabilityType::Sync, "wrk_1", "orders"}};
  struct Case {
    std::uint16_t frame_width;
    int popup_width;
  };
  // The popup stays 60 wide in 80 and 120 columns, narrows to 40 in a 50-column frame and fills
  // all 30 in a 30-column frame.
  for (const Case c : {Case{80, 60}, Case{30, 30}, Case{50, 40}, Case{120, 60}}) {
    SCOPED_TRACE(c.frame_width);
    const tui::Buffer buffer = draw(c.frame_width, 20);
    // One line of question: 5 rows, centred.
    const std::uint16_t top = (20 - 5) / 2;
    const int left = (c.frame_width - c.popup_width) / 2;
    EXPECT_EQ(column_of(buffer, top, "\u256d"), left);
    EXPECT_EQ(column_of(buffer, top, "\u256e"), left + c.popup_width - 1);
    EXPECT_EQ(buffer.at(static_cast<std::uint16_t>(left), top).fg, tui::Color::Yellow);
    EXPECT_EQ(row_of(buffer, "Trigger sync \"orders\"?"), top + 1);
    // The row under the question is blank, so the question did not wrap.
    EXPECT_EQ(trimmed_row(buffer, top + 2).find("orders"), std::string::npos);
    EXPECT_EQ(row_of(buffer, "[y] yes  [n] no"), top + 3);
    EXPECT_EQ(cell_of(buffer, "[y]").modifier, tui::Modifier::Bold);
    EXPECT_EQ(cell_of(buffer, " yes").modifier, tui::Modifier::None);
    EXPECT_EQ(column_of(buffer, top + 4, "\u2570"), left);
  }
}

TEST_F(DrawFrameTest, ConfirmPopupWrapsTheQuestion) {
  loaded();
  app.popup = app::ConfirmPauseResumePopup{
      tasks::PauseResume{records::CapabilityType::AiConnector, false, "wrk_1", "long-capability-key"}};
  // The popup fills all 30 columns. The question breaks after the type, and the extra line pushes
  // the buttons down to top + 4.
  const tui::Buffer buffer = draw(30, 20);
  // 28 columns inside: the question takes two lines, the popup 2 + 4 rows.
  const std::uint16_t top = (20 - 6) / 2;
  EXPECT_EQ(column_of(buffer, top, "\u256d"), 0);
  EXPECT_EQ(row_of(buffer, "Resume ai_connector"), top + 1);
  EXPECT_EQ(row_of(buffer, "\"long-capability-key\"?"), top + 2);
  EXPECT_EQ(row_of(buffer, "[y] yes  [n] no"), top + 4);
  EXPECT_EQ(column_of(buffer, top + 5, "\u2570"), 0);
}

// Two entries make a 7-row popup with top (20 - 7) / 2 = 6. Left 10 gives a 60-wide popup in 80
// columns. Keys are bold and padded to 18 columns after a two-space indent. The dismiss line is
// centred in 58 inner columns.
TEST_F(DrawFrameTest, HelpPopupListsKeysAndIsCut) {
  loaded();
  app::HelpPopup help;
  help.entries = {{"\u2191/\u2193 or j/k", "Navigate"}, {"q", "Quit"}};
  app.popup = help;
  tui::Buffer buffer = draw(80, 20);
  const int top = row_of(buffer, " Help ");
  ASSERT_GE(top, 0);
  EXPECT_EQ(top, (20 - 7) / 2);
  const std::uint16_t left = static_cast<std::uint16_t>(column_of(buffer, static_cast<std::uint16_t>(top), "\u256d"));
  EXPECT_EQ(left, 10);
  EXPECT_EQ(buffer.at(left, static_cast<std::uint16_t>(top)).fg, tui::Color::Cyan);
  auto inside = [&](int row) {
    std::string text = buffer.row_text(static_cast<std::uint16_t>(row));
    return text;
  };
  EXPECT_NE(inside(top + 2).find("\u2502  \u2191/\u2193 or j/k        Navigate"), std::string::npos);
  EXPECT_NE(inside(top + 3).find(fmt::format("\u2502  {:<18}Quit", "q")), std::string::npos);
  EXPECT_EQ(buffer.at(left + 3, static_cast<std::uint16_t>(top + 3)).modifier, tui::Modifier::Bold);
  EXPECT_EQ(row_of(buffer, "Press any key to dismiss"), top + 5);
  EXPECT_EQ(column_of(buffer, static_cast<std::uint16_t>(top + 5), "Press"), left + 1 + (58 - 24) / 2);

  // Thirty-two entries exceed the frame, so the popup is capped at 16 rows (rows 2 to 17) and the
  // dismiss line is cut off.
  for (int i = 0; i < 30; ++i) help.entries.push_back({"x", "More"});
  app.popup = help;
  buffer = draw(80, 20);
  EXPECT_EQ(row_of(buffer, " Help "), 2);  // 16 rows high, centred
  EXPECT_EQ(row_of(buffer, "\u2570"), 17);
  EXPECT_FALSE(shows(buffer, "Press any key"));
}

// An error popup replaces the whole screen: the title keeps the capability breadcrumb, but the
// toast and the worker list are not drawn.
TEST_F(DrawFrameTest, ErrorScreenHidesEverythingElse) {
  loaded();
  status(app::StatusKind::Success, "Refreshed");
  app.screens.push_back(app::CapabilityScreen{"wrk_1", "orders", "", 0});
  app.popup = app::ErrorPopup{"Failed to trigger sync", "check the worker"};
  const tui::Buffer buffer = draw(80, 14);
  EXPECT_EQ(row_of(buffer, "\u256d Workers \u203a orders \u2500"), 0);
  EXPECT_FALSE(shows(buffer, "Refreshed"));
  EXPECT_FALSE(shows(buffer, "billing"));
  // Eight lines in twelve inner rows: from inner row 2.
  EXPECT_EQ(row_of(buffer, "Error"), 4);
  EXPECT_EQ(cell_of(buffer, "Error").fg, tui::Color::Red);
  EXPECT_EQ(row_of(buffer, "Failed to trigger sync"), 6);
  EXPECT_EQ(row_of(buffer, "hint: check the worker"), 8);
  EXPECT_EQ(cell_of(buffer, "hint:").fg, tui::Color::Cyan);
  EXPECT_EQ(cell_of(buffer, "check the").modifier, tui::Modifier::Dim);
  EXPECT_EQ(row_of(buffer, "Press any key to dismiss"), 10);
}

// The toast sits on the row above the bottom border and ends two columns short of the right edge.
// An Error toast uses the same warning icon and yellow colour as a Warning.
TEST_F(DrawFrameTest, ToastKinds) {
  loaded();
  struct Case {
    app::StatusKind kind;
    std::string text;
    tui::Color color;
  };
  for (const Case& c : {Case{app::StatusKind::Success, " \u2713 Saved ", tui::Color::Green},
                        Case{app::StatusKind::Warning, " \u26a0 Saved ", tui::Color::Yellow},
                        Case{app::StatusKind::Error, " \u26a0 Saved ", tui::Color::Yellow}}) {
    status(c.kind, "Saved");
    const tui::Buffer buffer = draw(60, 10);
    EXPECT_EQ(row_of(buffer, c.text), 8);
    // " ✓ Saved " is 9 columns wide, so it starts at 60 - 9 - 2 = 49, and its icon is at 50.
    EXPECT_EQ(column_of(buffer, 8, c.text), 60 - 9 - 2);
    const tui::Cell& icon = buffer.at(60 - 9 - 2 + 1, 8);
    EXPECT_EQ(icon.fg, c.color);
    EXPECT_EQ(icon.modifier, tui::Modifier::Bold);
    EXPECT_EQ(buffer.at(58, 8).symbol(), " ");  // the border row's two last columns are the screen's
    EXPECT_EQ(buffer.at(59, 8).symbol(), "\u2502");
  }
}

TEST_F(DrawFrameTest, LongToastIsCutAndOverPopups) {
  loaded();
  app.popup = app::HelpPopup{{{"q", "Quit"}}};
  status(app::StatusKind::Success, std::string(50, 'x'));
  const tui::Buffer buffer = draw(40, 10);
  // Half of 40 less 2 for the icon and 4: 14 columns of message, then "…".
  const std::string text = " \u2713 " + std::string(14, 'x') + "\u2026 ";
  EXPECT_EQ(row_of(buffer, text), 8);
  EXPECT_EQ(column_of(buffer, 8, text), 40 - 19 - 2);
}

TEST_F(DrawFrameTest, TinyFramesDrawNoToastOrAtTheTop) {
  loaded();
  status(app::StatusKind::Success, "ok");
  tui::Buffer buffer = draw(2, 1);  // no room: the toast would be 0 wide
  EXPECT_FALSE(shows(buffer, "\u2713"));
  buffer = draw(8, 1);
  // At 8 columns the toast keeps only the icon and the ellipsis, on the single row.
  EXPECT_EQ(column_of(buffer, 0, " \u2713 \u2026 "), 1);
}

// no_color removes every foreground and background colour but keeps bold and dim. It is drawn
// through a real terminal writing to /dev/null. Clearing the flag on the same terminal brings the
// green back.
TEST_F(DrawFrameTest, NoColorKeepsBoldAndDim) {
  loaded();
  app.no_color = true;
  status(app::StatusKind::Success, "Saved");
  // The descriptor is closed only after the inner scope has destroyed the terminal that writes to
  // it.
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(null_fd, 0);
  {
    auto terminal = tui::Terminal::create(null_fd, tui::TerminalOptions{tui::Rect{0, 0, 80, 12}});
    ASSERT_TRUE(terminal);
    ASSERT_TRUE(draw_tui_frame(*terminal, app));
    const tui::Buffer& screen = terminal->screen();
    bool bold = false, dim = false;
    for (std::uint16_t y = 0; y < 12; ++y) {
      for (std::uint16_t x = 0; x < 80; ++x) {
        const tui::Cell& cell = screen.at(x, y);
        EXPECT_EQ(cell.fg, tui::Color::Reset) << x << "," << y;
        EXPECT_EQ(cell.bg, tui::Color::Reset) << x << "," << y;
        bold = bold || contains(cell.modifier, tui::Modifier::Bold);
        dim = dim || contains(cell.modifier, tui::Modifier::Dim);
      }
    }
    EXPECT_TRUE(bold);
    EXPECT_TRUE(dim);
    EXPECT_TRUE(shows(screen, "HEALTHY"));
    EXPECT_TRUE(shows(screen, "\u2713 Saved"));

    app.no_color = false;
    ASSERT_TRUE(draw_tui_frame(*terminal, app));
    EXPECT_EQ(cell_of(terminal->screen(), "HEALTHY").fg, tui::Color::Green);
  }
  ::close(null_fd);
}

// Thirty entries with a requested offset of 20 are drawn in a popup showing six entries, as its
// comment notes.
TEST_F(DrawFrameTest, ActivityLogPopupWritesItsOffsetBack) {
  loaded();
  for (int i = 0; i < 30; ++i) {
    app::push_activity_entry(app.activity_log,
                        app::ActivityEntry{fmt::format("Load workers {}", i), std::nullopt, app.now(), "GET", 200, 5ms});
  }
  app.popup = app::ActivityLogPopup{20, 0};
  const tui::Buffer buffer = draw(80, 14);  // 10 rows high, 8 inside: 6 entries
  EXPECT_TRUE(shows(buffer, " Activity Log "));
  // Drawing stores the offset it used back in the popup, replacing the requested 20 with 15.
  EXPECT_EQ(std::get<app::ActivityLogPopup>(*app.popup).scroll, 15u);
}

}  // namespace
}  // namespace brv::workers_ui::ui
