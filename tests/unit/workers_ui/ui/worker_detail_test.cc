/*
 * Checks the worker detail view. capability_row and run_row turn records into table rows.
 * draw_worker_detail draws a tab bar over an Overview, Runs or Env body for a WorkerDetail whose
 * capabilities, sync statuses, runs and secrets are each NotLoaded, LoadFailed or Loaded.
 * loaded_detail starts every list Loaded and empty, each test switches one list's state, and then
 * it draws through draw, whose tick picks the loading spinner's glyph. draw takes the detail by
 * reference because drawing writes table state back into it, as the capability table's offset
 * shows. The last test draws the whole detail screen from an AppFixture, with and without detail
 * state.
 */
#include "workers_ui/ui/worker_detail.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "unit/workers_ui/app/app_fixture.h"
#include "unit/workers_ui/ui/ui_fixture.h"

namespace brv::workers_ui::ui::worker_detail_test {
namespace {

using app::testing::AppFixture;
using app::testing::worker;
using testing::cell_of;
using testing::column_of;
using testing::draw_into;
using testing::row_of;
using testing::shows;
using testing::trimmed_row;

records::Capability capability(std::string tag, std::string key) {
  records::Capability c;
  c.tag = std::move(tag);
  c.key = std::move(key);
  return c;
}

// `disabled` is passed through to the status record; a disabled status is shown as PAUSED whatever
// its word.
records::SyncTaskStatus status(std::string key, records::CapabilityType type, std::string word, bool disabled = false) {
  records::SyncTaskStatus s;
  s.capability_key = std::move(key);
  s.capability_type = type;
  s.status = std::move(word);
  s.disabled = disabled;
  return s;
}

// ended_at is set only when there is an exit code, so a run with no exit code reads as still
// running.
records::Run run(std::string id, std::string name, std::optional<std::int64_t> exit_code,
                 std::optional<std::string> actor = "Ada") {
  records::Run r = app::testing::run("wrk_1", std::move(id), std::move(name));
  r.exit_code = exit_code;
  r.actor_name = std::move(actor);
  r.started_at = "2025-01-15T10:30:00.000Z";
  if (exit_code) r.ended_at = "2025-01-15T10:31:00Z";
  return r;
}

// at() throws on a missing cell, line or span, which fails the test instead of reading past the
// end.
std::string cell_text(const tui::Row& row, std::size_t i) { return row.cells.at(i).content.lines.at(0).plain(); }
tui::Style cell_span_style(const tui::Row& row, std::size_t i) { return row.cells.at(i).content.lines.at(0).spans.at(0).style; }

// A detail state of worker wrk_1 with everything loaded and empty.
app::WorkerDetail loaded_detail() {
  // All four lists are Loaded and empty, so any test can switch just one list to NotLoaded or
  // LoadFailed.
  app::WorkerDetail d;
  d.worker = worker("wrk_1", "orders");
  d.worker.created_at = "2025-01-15T10:30:00.000Z";
  d.worker.updated_at = "2025-02-01T08:00:00Z";
  d.capabilities = app::Loaded<records::Capability>{};
  d.sync_statuses = app::Loaded<records::SyncTaskStatus>{};
  d.runs = app::Loaded<records::Run>{};
  d.secrets = app::Loaded<records::Secret>{};
  return d;
}

tui::Buffer draw(app::WorkerDetail& detail, app::DetailTab tab, std::uint16_t width = 120, std::uint16_t height = 14,
            std::uint64_t tick = 0) {
  // `detail` is captured by reference so that table state written during drawing stays in the
  // caller's object.
  return draw_into(width, height, [&](tui::Frame& f) { draw_worker_detail(f, detail, f.area(), tab, tick); });
}

// A status is matched to a capability by key and capability type. "orders" has both a Sync and an
// AiConnector status, and the tag decides which one applies. The "warn" status is
// AiConnector-typed, so a sync capability named "warn" gets a dash while a tool capability gets
// WARNING. "paused" is healthy but disabled, so it shows PAUSED. An unlisted word such as
// "stopped" is white. Tags without statuses show a dash, and each tag has its own colour for the
// type column.
TEST(WorkerDetailTest, CapabilityRowTypeAndStatus) {
  using records::CapabilityType;
  const std::vector<records::SyncTaskStatus> statuses = {
      status("orders", CapabilityType::Sync, "healthy"),
      status("orders", CapabilityType::AiConnector, "error"),
      status("paused", CapabilityType::Sync, "healthy", true),
      status("new", CapabilityType::Sync, "initializing"),
      status("cfg", CapabilityType::Sync, "needs_configuration"),
      status("odd", CapabilityType::Sync, "stopped"),
      status("warn", CapabilityType::AiConnector, "warning"),
  };
  struct Case {
    records::Capability capability;
    tui::Span type;
    tui::Span status;
  };
  const tui::Style bold = tui::Style().bold();
  const tui::Span dash("\u2014", tui::Style().dim());
  const Case cases[] = {
      {capability("sync", "orders"), tui::Span("SYNC", bold.fg(tui::Color::Blue)), tui::Span("HEALTHY", bold.fg(tui::Color::Green))},
      {capability("ai_connector", "orders"), tui::Span("AI_CONNECTOR", bold.fg(tui::Color::Blue)),
       tui::Span("ERROR", bold.fg(tui::Color::Red))},
      {capability("sync", "paused"), tui::Span("SYNC", bold.fg(tui::Color::Blue)), tui::Span("PAUSED", bold.fg(tui::Color::Yellow))},
      {capability("sync", "new"), tui::Span("SYNC", bold.fg(tui::Color::Blue)), tui::Span("INITIALIZING", bold.fg(tui::Color::Cyan))},
      {capability("sync", "cfg"), tui::Span("SYNC", bold.fg(tui::Color::Blue)),
       tui::Span("NEEDS_CONFIGURATION", bold.fg(tui::Color::DarkGray))},
      {capability("sync", "odd"), tui::Span("SYNC", bold.fg(tui::Color::Blue)), tui::Span("STOPPED", bold.fg(tui::Color::White))},
      {capability("sync", "warn"), tui::Span("SYNC", bold.fg(tui::Color::Blue)), dash},  // the status is an ai_connector's
      {capability("tool", "warn"), tui::Span("TOOL", bold.fg(tui::Color::Cyan)), tui::Span("WARNING", bold.fg(tui::Color::Yellow))},
      {capability("oauth", "x"), tui::Span("OAUTH", bold.fg(tui::Color::Magenta)), dash},
      {capability("action", "x"), tui::Span("ACTION", bold.fg(tui::Color::Yellow)), dash},
      {capability("webhook", "x"), tui::Span("WEBHOOK", bold.fg(tui::Color::Green)), dash},
      {capability("other", "x"), tui::Span("OTHER", bold.fg(tui::Color::White)), dash},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capability.tag + " " + c.capability.key);
    const tui::Row row = capability_row(c.capability, &statuses);
    EXPECT_EQ(cell_text(row, 0), c.capability.key);
    EXPECT_EQ(row.cells.at(1).content.lines.at(0).spans.at(0), c.type);
    EXPECT_EQ(row.cells.at(2).content.lines.at(0).spans.at(0), c.status);
  }
  // A null status list gives a dash even for a capability that would have matched.
  EXPECT_EQ(capability_row(capability("sync", "orders"), nullptr).cells.at(2).content.lines.at(0).spans.at(0), dash);
}

// Column 0 (the run id) is dim, 2 is the actor, 3 the exit code, and 4 and 5 the start and end
// times. Any nonzero exit code, negative ones included, makes the whole row red. A running run
// shows em dashes for exit and end, and an empty or missing actor shows "-".
TEST(WorkerDetailTest, RunRows) {
  const tui::Row passed = run_row(run("r1", "nightly", 0));
  EXPECT_EQ(passed.style, tui::Style());
  EXPECT_EQ(cell_span_style(passed, 0), tui::Style().dim());
  EXPECT_EQ(cell_text(passed, 2), "Ada");
  EXPECT_EQ(cell_text(passed, 3), "0");
  EXPECT_EQ(cell_text(passed, 4), "2025-01-15 10:30:00");
  EXPECT_EQ(cell_text(passed, 5), "2025-01-15 10:31:00");

  EXPECT_EQ(run_row(run("r2", "nightly", 1)).style, tui::Style().fg(tui::Color::Red));
  EXPECT_EQ(run_row(run("r2", "nightly", -1)).style, tui::Style().fg(tui::Color::Red));

  const tui::Row running = run_row(run("r3", "nightly", std::nullopt, ""));
  EXPECT_EQ(running.style, tui::Style());
  EXPECT_EQ(cell_text(running, 2), "-");
  EXPECT_EQ(cell_text(running, 3), "\u2014");
  EXPECT_EQ(cell_text(running, 5), "\u2014");
  EXPECT_EQ(cell_text(run_row(run("r4", "n", 0, std::nullopt)), 2), "-");
}

// " Overview " takes columns 0 to 9 and the separator column 10. The space at 11 pads "Runs",
// whose "R" is at 12. Only the selected label is black on white and bold, while the padding and
// the other labels stay dim. Row 1 is blank but dim.
TEST(WorkerDetailTest, TabBar) {
  app::WorkerDetail d = loaded_detail();
  const tui::Buffer buffer = draw(d, app::DetailTab::Runs, 40, 4);
  EXPECT_EQ(trimmed_row(buffer, 0), " Overview \u2502 Runs \u2502 Env");
  EXPECT_EQ(trimmed_row(buffer, 1), "");
  const tui::Cell& selected = buffer.at(12, 0);  // the "R" of Runs
  EXPECT_EQ(selected.symbol(), "R");
  EXPECT_EQ(selected.fg, tui::Color::Black);
  EXPECT_EQ(selected.bg, tui::Color::White);
  EXPECT_EQ(selected.modifier, tui::Modifier::Bold);
  EXPECT_EQ(buffer.at(1, 0).modifier, tui::Modifier::Dim);
  EXPECT_EQ(buffer.at(11, 0).modifier, tui::Modifier::Dim);  // the padding stays dim
  EXPECT_EQ(buffer.at(3, 1).modifier, tui::Modifier::Dim);
}

// Tabs take rows 0 and 1, the worker lines rows 2 to 5, a blank row 6, and the capability section
// starts at row 7. Tick 3 is passed so the spinner's glyph is fixed. A missing updated-by name
// shows "-".
TEST(WorkerDetailTest, OverviewLinesAndCapabilityStates) {
  app::WorkerDetail d = loaded_detail();
  d.capabilities = app::NotLoaded{};
  tui::Buffer buffer = draw(d, app::DetailTab::Overview, 80, 12, 3);
  EXPECT_EQ(trimmed_row(buffer, 2), "  Worker ID      wrk_1");
  EXPECT_EQ(trimmed_row(buffer, 3), "  Created        2025-01-15 10:30:00");
  EXPECT_EQ(trimmed_row(buffer, 4), "  Updated        2025-02-01 08:00:00");
  EXPECT_EQ(trimmed_row(buffer, 5), "  Updated by     -");
  EXPECT_EQ(buffer.at(2, 2).fg, tui::Color::Cyan);
  EXPECT_EQ(trimmed_row(buffer, 6), "");
  EXPECT_EQ(trimmed_row(buffer, 7), "\u2838 Loading capabilities\u2026");

  d.worker.updated_by_name = "Grace";
  d.capabilities = app::LoadFailed{"Failed to list capabilities"};
  buffer = draw(d, app::DetailTab::Overview, 80, 12);
  EXPECT_EQ(trimmed_row(buffer, 5), "  Updated by     Grace");
  EXPECT_EQ(trimmed_row(buffer, 7), "Failed to list capabilities");
  // A load failure shows the stored message in red in place of the table.
  EXPECT_EQ(buffer.at(0, 7).fg, tui::Color::Red);

  d.capabilities = app::Loaded<records::Capability>{};
  buffer = draw(d, app::DetailTab::Overview, 80, 12);
  EXPECT_EQ(trimmed_row(buffer, 7), "No capabilities found.");

  // With capabilities loaded, row 7 holds the table header, with NAME at column 2 after the
  // two-column highlight area. The data rows are 8 and 9, and selected index 1 marks "lookup" with
  // the arrow.
  d.capabilities = app::Loaded<records::Capability>{{capability("sync", "orders"), capability("tool", "lookup")}};
  d.sync_statuses = app::Loaded<records::SyncTaskStatus>{{status("orders", records::CapabilityType::Sync, "healthy")}};
  d.capability_table.selected = 1;
  buffer = draw(d, app::DetailTab::Overview, 80, 12);
  EXPECT_EQ(column_of(buffer, 7, "NAME"), 2);
  EXPECT_GT(column_of(buffer, 7, "STATUS"), column_of(buffer, 7, "TYPE"));
  EXPECT_EQ(row_of(buffer, "HEALTHY"), 8);
  EXPECT_EQ(row_of(buffer, "\u25b8 lookup"), 9);
}

// Twelve rows leave 4 data rows. Selecting 15 of 20 scrolls so that 15 is the last visible row:
// offset 15 - 4 + 1 = 12. Then 13 still lies in 12 to 15, so the offset stays 12 and cap-12 stays
// on the first data row, 8.
TEST(WorkerDetailTest, CapabilityTableKeepsItsOffset) {
  app::WorkerDetail d = loaded_detail();
  std::vector<records::Capability> list;
  for (int i = 0; i < 20; ++i) list.push_back(capability("tool", fmt::format("cap-{:02}", i)));
  d.capabilities = app::Loaded<records::Capability>{list};
  d.capability_table.selected = 15;
  draw(d, app::DetailTab::Overview, 80, 12);  // 12 rows: tabs 2, lines 5, header 1, 4 data rows
  EXPECT_EQ(d.capability_table.offset, 12u);
  d.capability_table.selected = 13;  // moving up inside the view keeps the offset
  const tui::Buffer buffer = draw(d, app::DetailTab::Overview, 80, 12);
  EXPECT_EQ(d.capability_table.offset, 12u);
  EXPECT_EQ(row_of(buffer, "cap-12"), 8);
}

// Each state's message is centred in the body. A failure adds a retry hint on the row below. With
// no runs at all, a set filter still gives "No runs found." and no filter line.
TEST(WorkerDetailTest, RunsTabStates) {
  app::WorkerDetail d = loaded_detail();
  d.runs = app::NotLoaded{};
  tui::Buffer buffer = draw(d, app::DetailTab::Runs, 60, 12, 1);
  // The body is rows 2 to 11: its middle row is 2 + 10 / 2.
  EXPECT_EQ(row_of(buffer, "\u2819 Loading runs\u2026"), 7);

  d.runs = app::LoadFailed{"Failed to list runs"};
  buffer = draw(d, app::DetailTab::Runs, 60, 12);
  EXPECT_EQ(row_of(buffer, "Failed to list runs"), 7);
  EXPECT_EQ(row_of(buffer, "Press r to retry"), 8);

  d.runs = app::Loaded<records::Run>{};
  d.run_filter = "nightly";
  buffer = draw(d, app::DetailTab::Runs, 60, 12);
  EXPECT_EQ(row_of(buffer, "No runs found."), 7);
  EXPECT_FALSE(shows(buffer, " / nightly"));
}

// Run 2 exited with 1, so its row is red. The filter ignores case: "NIGHT" keeps "Nightly-import".
// While editing, the filter line on the last row ends in a cursor. A filter that is not being
// edited shows an Esc hint instead. When nothing matches, the list area shrinks to rows 2 to 12
// and the message is centred there.
TEST(WorkerDetailTest, RunsTabFilter) {
  app::WorkerDetail d = loaded_detail();
  d.runs = app::Loaded<records::Run>{{run("r1", "Nightly-import", 0), run("r2", "hourly", 1)}};
  tui::Buffer buffer = draw(d, app::DetailTab::Runs);
  EXPECT_EQ(column_of(buffer, 2, "RUN ID"), 0);
  EXPECT_TRUE(shows(buffer, "hourly"));
  EXPECT_EQ(cell_of(buffer, "hourly").fg, tui::Color::Red);
  EXPECT_EQ(cell_of(buffer, "Nightly-import").fg, tui::Color::Reset);

  d.run_filter = "NIGHT";
  d.run_filter_editing = true;
  buffer = draw(d, app::DetailTab::Runs);
  EXPECT_TRUE(shows(buffer, "Nightly-import"));
  EXPECT_FALSE(shows(buffer, "hourly"));
  EXPECT_EQ(trimmed_row(buffer, 13), " / NIGHT\u2588");

  d.run_filter = "weekly";
  d.run_filter_editing = false;
  buffer = draw(d, app::DetailTab::Runs);
  // The list is rows 2 to 12: its middle row is 2 + 11 / 2.
  EXPECT_EQ(row_of(buffer, "No matching runs."), 7);
  EXPECT_EQ(trimmed_row(buffer, 13), " / weekly  (Esc to clear)");
  EXPECT_EQ(buffer.at(1, 13).fg, tui::Color::Cyan);
}

// However narrow the pane, the run table keeps one blank column between
// every two columns: the columns shrink, the spacing stays.
TEST(WorkerDetailTest, RunsTableKeepsItsColumnSpacing) {
  app::WorkerDetail d = loaded_detail();
  // Every value is 30 characters, longer than its column, so each column is filled up to its
  // spacing.
  records::Run long_run = run(std::string(30, 'i'), std::string(30, 'n'), 0, std::string(30, 'a'));
  long_run.started_at = "2025-01-03T10:02:33Z";
  long_run.ended_at = "2025-01-03T10:09:41Z";
  d.runs = app::Loaded<records::Run>{{long_run}};
  for (std::uint16_t width : {std::uint16_t{83}, std::uint16_t{100}, std::uint16_t{120}}) {
    SCOPED_TRACE(width);
    const tui::Buffer buffer = draw(d, app::DetailTab::Runs, width, 14);
    const std::string header = buffer.row_text(2);
    const std::string row = buffer.row_text(3);
    ASSERT_EQ(column_of(buffer, 2, "RUN ID"), 0);
    for (const char* name : {"NAME", "ACTOR", "EXIT", "STARTED", "ENDED"}) {
      const int x = column_of(buffer, 2, name);
      ASSERT_GT(x, 0) << name;
      // The rows here hold only ASCII, so a byte index into row_text is also a column.
      EXPECT_EQ(header[static_cast<std::size_t>(x - 1)], ' ') << name;
      EXPECT_EQ(row[static_cast<std::size_t>(x - 1)], ' ') << name << ": " << row;
      EXPECT_NE(row[static_cast<std::size_t>(x)], ' ') << name << ": " << row;
    }
    // This substring would appear if a start time cut to "10:0" ran straight into the end time.
    EXPECT_EQ(row.find("2025-01-03 10:02025"), std::string::npos) << row;
  }
}

// The empty and failed states are centred on row 7, and the hint stays on row 9 below the empty
// message. Keys are padded to 30 columns, matching "KEY" plus 27 spaces. The 34-character key is
// written whole and its date follows with no gap. The created column is dim, and the hint comes
// after a blank row. env_scroll counts body rows, so scrolling by 2 lifts API_KEY from row 4 to
// row 2.
TEST(WorkerDetailTest, EnvTab) {
  app::WorkerDetail d = loaded_detail();
  tui::Buffer buffer = draw(d, app::DetailTab::Env, 70, 12);
  EXPECT_EQ(row_of(buffer, "No environment variables found."), 7);
  EXPECT_EQ(row_of(buffer, "hint: use `brv workers env` to manage env vars"), 9);
  EXPECT_EQ(cell_of(buffer, "hint:").fg, tui::Color::Cyan);

  d.secrets = app::LoadFailed{"Failed to list secrets"};
  buffer = draw(d, app::DetailTab::Env, 70, 12);
  EXPECT_EQ(row_of(buffer, "Failed to list secrets"), 7);

  d.secrets = app::NotLoaded{};
  // Tick 2 fixes the spinner glyph for the loading line.
  buffer = draw(d, app::DetailTab::Env, 70, 12, 2);
  EXPECT_EQ(row_of(buffer, "\u2839 Loading environment variables\u2026"), 7);

  const std::string long_key(34, 'K');
  d.secrets = app::Loaded<records::Secret>{{records::Secret{"API_KEY", "2025-01-15T10:30:00.000Z"},
                                            records::Secret{long_key, "2025-01-16T00:00:00Z"}}};
  buffer = draw(d, app::DetailTab::Env, 70, 12);
  EXPECT_EQ(trimmed_row(buffer, 2), "KEY" + std::string(27, ' ') + "CREATED");
  EXPECT_EQ(trimmed_row(buffer, 3), "");
  EXPECT_EQ(trimmed_row(buffer, 4), "API_KEY" + std::string(23, ' ') + "2025-01-15 10:30:00");
  EXPECT_EQ(trimmed_row(buffer, 5), long_key + "2025-01-16 00:00:00");
  EXPECT_EQ(buffer.at(30, 4).modifier, tui::Modifier::Dim);
  EXPECT_EQ(trimmed_row(buffer, 7), "hint: use `brv workers env` to manage env vars");

  d.env_scroll = 2;
  buffer = draw(d, app::DetailTab::Env, 70, 12);
  EXPECT_EQ(row_of(buffer, "API_KEY"), 2);
}

// With no detail state, the title ends after the last separator with no worker name, no tab bar is
// drawn, and the hints stay on the bottom border (row 9). Once the detail exists, the title
// carries the worker's name, the tab bar sits on row 1 inside the border, and the body follows the
// detail's own tab.
TEST(WorkerDetailTest, ScreenTitleAndEmptyInside) {
  AppFixture f;
  f.load_workers({worker("wrk_1", "orders")});
  f.app.worker_data.details.clear();
  tui::Buffer buffer = draw_into(60, 10, [&](tui::Frame& fr) { draw_worker_detail_screen(fr, f.app); });
  EXPECT_EQ(row_of(buffer, "\u256d brv \u203a Workers \u203a  \u2500"), 0);
  EXPECT_FALSE(shows(buffer, "Overview"));
  EXPECT_EQ(row_of(buffer, "\u2190\u2192 switch tabs \u00b7 \u2191\u2193 navigate"), 9);

  f.app.worker_data.details["wrk_1"] = loaded_detail();
  f.app.worker_data.details["wrk_1"].tab = app::DetailTab::Env;
  buffer = draw_into(60, 10, [&](tui::Frame& fr) { draw_worker_detail_screen(fr, f.app); });
  EXPECT_EQ(row_of(buffer, "brv \u203a Workers \u203a orders "), 0);
  EXPECT_EQ(row_of(buffer, "Overview"), 1);
  EXPECT_TRUE(shows(buffer, "No environment variables found."));
}

}  // namespace
}  // namespace brv::workers_ui::ui::worker_detail_test
