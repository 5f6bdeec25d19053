/*
 * Checks the run-logs screen drawn by draw_run_logs_screen: a header of run fields, a divider, and
 * then the log text, all inside one block with a breadcrumb title and key hints on its bottom
 * border. The fixture pushes a RunLogsScreen onto the app's screen stack, and each test edits that
 * top screen through screen() before drawing. rows() reads the text inside the block and drops
 * trailing blank rows, and log_rows() keeps only the rows after the divider. Widths and heights
 * are chosen so that the expected wrapping and cutting can be counted by hand.
 */
#include "workers_ui/ui/run_logs.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "unit/workers_ui/app/app_fixture.h"
#include "unit/workers_ui/ui/screen_fixture.h"

namespace brv::workers_ui::ui {
namespace {

using app::testing::AppFixture;
using testing::draw_into;
using testing::inside;

// One timestamp has milliseconds and one does not. The screen shows both as "YYYY-MM-DD HH:MM:SS".
records::Run a_run() {
  records::Run r = app::testing::run("w_1", "r1", "nightly-orders");
  r.actor_name = "Ada";
  r.exit_code = 0;
  r.started_at = "2025-01-15T10:30:00.000Z";
  r.ended_at = "2025-01-15T10:31:05Z";
  return r;
}

// A run-logs screen on top of the worker screen.
struct RunLogsTest : ::testing::Test {
  AppFixture f;
  RunLogsTest() { f.app.screens.emplace_back(app::RunLogsScreen{a_run(), "", std::nullopt, 0, false}); }
  // std::get throws std::bad_variant_access if the top screen is not a RunLogsScreen, which ends
  // the test with an error.
  app::RunLogsScreen& screen() { return std::get<app::RunLogsScreen>(f.app.screens.back()); }
  tui::Buffer draw(std::uint16_t width = 60, std::uint16_t height = 20) {
    return draw_into(width, height, [this](tui::Frame& frame) { draw_run_logs_screen(frame, f.app); });
  }
  // The rows inside the block, from the first one on.
  std::vector<std::string> rows(const tui::Buffer& buf, std::uint16_t from = 1) {
    std::vector<std::string> out;
    // Stops before the bottom border: at height 20 it reads rows `from` through 18.
    for (std::uint16_t y = from; y + 1 < buf.area().height; ++y) out.push_back(inside(buf, y));
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
  }
  // The rows below the divider.
  std::vector<std::string> log_rows(std::uint16_t width = 60) {
    const tui::Buffer buf = draw(width, 20);
    std::vector<std::string> all = rows(buf);
    // The first row that starts with two spaces and two horizontal box lines counts as the
    // divider, so log rows after it are never matched.
    const auto divider = std::find_if(all.begin(), all.end(), [](const std::string& r) {
      return r.starts_with("  \u2500\u2500");
    });
    return std::vector<std::string>(divider + 1, all.end());
  }
};

// The divider is two spaces followed by 40 horizontal lines of three bytes each. A narrower screen
// cuts it, as kDivider.substr(0, 2 + 3 * 23) shows for an inside width of 25.
const std::string kDivider = [] {
  std::string s = "  ";
  for (int i = 0; i < 40; ++i) s += "\u2500";
  return s;
}();

TEST_F(RunLogsTest, HeaderAndFrame) {
  screen().logs = "first\nsecond\n";
  const tui::Buffer buf = draw();
  EXPECT_EQ(buf.row_text(0).substr(0, std::string("\u256d Workers \u203a r1 ").size()), "\u256d Workers \u203a r1 ");
  // Row 19 is the bottom border of a 20-row screen, and it carries the key hints.
  EXPECT_TRUE(buf.row_text(19).starts_with(
      "\u2570 \u2191\u2193 scroll \u00b7 c copy \u00b7 esc back \u00b7 ? help \u00b7 q quit \u2500"))
      << buf.row_text(19);
  EXPECT_EQ(rows(buf), (std::vector<std::string>{
                           "  Run      r1",
                           "  Name     nightly-orders",
                           "  Actor    Ada",
                           "  Exit     0",
                           "  Started  2025-01-15 10:30:00",
                           "  Ended    2025-01-15 10:31:05",
                           kDivider,
                           "first",
                           "second",
                       }));
  // Labels are padded so that "  " plus a 9-wide label fills 11 inside columns. The value
  // therefore starts at inside column 11, which is buffer column 12. Column 1, part of the label's
  // indent, is cyan, and the value has the default colour.
  EXPECT_EQ(buf.at(1, 1).fg, tui::Color::Cyan);
  EXPECT_EQ(buf.at(12, 1).fg, tui::Color::Reset);
  EXPECT_EQ(buf.at(12, 4).modifier, tui::Modifier::None);  // the exit code is not bold
}

// Exit 0 is green, while any other code, negative ones included, is red. A missing code shows an
// em dash in yellow. Row 4 is the Exit row and column 12 is its value.
TEST_F(RunLogsTest, ExitActorAndEnd) {
  struct Case {
    std::optional<std::int64_t> exit;
    std::string text;
    tui::Color color;
  };
  for (const Case& c : std::vector<Case>{{0, "0", tui::Color::Green}, {-1, "-1", tui::Color::Red}, {3, "3", tui::Color::Red},
                                         {std::nullopt, "\u2014", tui::Color::Yellow}}) {
    screen().run.exit_code = c.exit;
    const tui::Buffer buf = draw();
    EXPECT_EQ(inside(buf, 4), "  Exit     " + c.text) << c.text;
    EXPECT_EQ(buf.at(12, 4).fg, c.color) << c.text;
  }
  // A missing actor and an empty actor name both show "-".
  for (const std::optional<std::string>& actor : {std::optional<std::string>(), std::optional<std::string>("")}) {
    screen().run.actor_name = actor;
    EXPECT_EQ(inside(draw(), 3), "  Actor    -");
  }
  screen().run.ended_at.reset();
  EXPECT_EQ(inside(draw(), 6), "  Ended    running");
}

// At width 27 the inside is 25 columns. "  Error    " takes 11 of them, leaving 14. "Too many
// runs" (13) fits on the first row, "in a short" (10) goes on the next, and "time" on a third.
// Continuation rows are indented by 11. Later rows are cut at 25 columns, so a timestamp keeps
// only "2025-01-15 10:".
TEST_F(RunLogsTest, ErrorMessageWrapsByCharacters) {
  screen().run.result = nlohmann::json{{"type", "rate_limit_error"}, {"message", "Too many runs in a short time"}};
  // Inside width 25: 14 characters are left after the label.
  tui::Buffer buf = draw(27, 20);
  EXPECT_EQ(rows(buf, 5), (std::vector<std::string>{"  Error    Too many runs", "           in a short",
                                                    "           time", "  Started  2025-01-15 10:",
                                                    "  Ended    2025-01-15 10:", kDivider.substr(0, 2 + 3 * 23),
                                                    "  (no logs)"}));
  // Column 3 is the "E" of the Error label, which is cyan. The same column on the continuation row
  // is blank and has the default colour.
  EXPECT_EQ(buf.at(3, 5).fg, tui::Color::Cyan);
  EXPECT_EQ(buf.at(3, 6).fg, tui::Color::Reset);

  // Characters, not bytes: "ééé ééé" is 7 characters (13 bytes).
  screen().run.result = nlohmann::json{{"type", "timeout_error"}, {"message", "\u00e9\u00e9\u00e9 \u00e9\u00e9\u00e9"}};
  // The characters counted are code points: "ééé" (3) fits in five columns, but the whole
  // 7-character message does not, so it wraps after the first word.
  buf = draw(18, 20);  // inside 16: five left after the label
  EXPECT_EQ(inside(buf, 5), "  Error    \u00e9\u00e9\u00e9");
  buf = draw(20, 20);  // inside 18, seven left
  EXPECT_EQ(inside(buf, 5), "  Error    \u00e9\u00e9\u00e9 \u00e9\u00e9\u00e9");

  // At an inside width of 11 or less every word has a row of its own.
  screen().run.result = nlohmann::json{{"type", "timeout_error"}, {"message", "a b"}};
  // At width 13 the inside is 11 columns, all taken by the label. "a" and "b" get row 5 and row 6,
  // both cut away entirely, so Started moves down to row 7.
  buf = draw(13, 20);  // the label fills the inside: two rows, both cut off
  EXPECT_EQ(inside(buf, 5), "  Error");
  EXPECT_EQ(inside(buf, 6), "");
  EXPECT_EQ(inside(buf, 7), "  Started");

  // Another kind of result shows no error rows.
  screen().run.result = nlohmann::json{{"type", "user_error"}, {"message", "nope"}};
  EXPECT_EQ(inside(draw(), 5), "  Started  2025-01-15 10:30:00");
}

// "\r\n" becomes a plain line break, and a final "\n" adds no extra row. "\n" alone is one empty
// line, which rows() trims away, and it shows no placeholder. Empty text shows "(no logs)".
// Loading shows its message whatever the text holds.
TEST_F(RunLogsTest, LogLines) {
  struct Case {
    const char* name;
    std::string logs;
    bool loading;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"CR LF and a final LF", "a\r\nb\n", false, {"a", "b"}},
      {"one line feed", "\n", false, {}},  // one empty line, no placeholder
      {"empty", "", false, {"  (no logs)"}},
      {"loading", "a\nb", true, {"  Loading logs..."}},
      {"last line without a feed", "a\n\nb", false, {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    screen().logs = c.logs;
    screen().loading = c.loading;
    EXPECT_EQ(log_rows(), c.rows) << c.name;
  }
  screen().logs = "";
  screen().loading = false;
  const tui::Buffer buf = draw();
  // With six header rows and the divider on row 7, the placeholder is on row 8. Column 3 is its
  // "(", which is dim.
  EXPECT_EQ(buf.at(3, 8).modifier, tui::Modifier::Dim);
}

// Log lines are cut by bytes, not columns. At width 12 the inside is 10, so 25 x's give rows of
// 10, 10 and 5. Each euro sign is 3 bytes, so a row holds three of them (9 bytes), and twelve of
// them make four rows.
TEST_F(RunLogsTest, LongLinesAreCutByBytes) {
  screen().logs = std::string(25, 'x') + "\n";
  for (int i = 0; i < 12; ++i) screen().logs += "\u20ac";  // three bytes each
  // Inside width 10.
  EXPECT_EQ(log_rows(12), (std::vector<std::string>{std::string(10, 'x'), std::string(10, 'x'), std::string(5, 'x'),
                                                    "\u20ac\u20ac\u20ac", "\u20ac\u20ac\u20ac", "\u20ac\u20ac\u20ac",
                                                    "\u20ac\u20ac\u20ac"}));
  // A new width cuts the same text again.
  EXPECT_EQ(log_rows(22).front(), std::string(20, 'x'));
}

// The header is six rows plus the divider, so scroll 7 starts at the first log line. Scroll 9
// leaves only "three", and 10 is past the end. 65535 also shows nothing rather than wrapping
// around.
TEST_F(RunLogsTest, ScrollsHeaderAndLogsTogether) {
  screen().logs = "one\ntwo\nthree";
  screen().scroll = 7;  // past the header and the divider
  tui::Buffer buf = draw();
  EXPECT_EQ(rows(buf), (std::vector<std::string>{"one", "two", "three"}));
  screen().scroll = 9;
  EXPECT_EQ(rows(draw()), (std::vector<std::string>{"three"}));
  screen().scroll = 10;
  buf = draw();
  EXPECT_EQ(rows(buf), std::vector<std::string>{});
  screen().scroll = 65535;
  EXPECT_EQ(rows(draw()), std::vector<std::string>{});
}

// The tab is shown as one space. The colour escape sequence and the bell are left out, so "red"
// follows "b" directly.
TEST_F(RunLogsTest, ControlCharactersAreNotShown) {
  screen().logs = "a\tb\x1b[31mred\x07";
  EXPECT_EQ(log_rows(), std::vector<std::string>{"a bred"});
}

// Drawing again after the text changes shows the new lines, not the old ones.
TEST_F(RunLogsTest, ANewLogTextIsShown) {
  screen().logs = "old";
  EXPECT_EQ(log_rows(), std::vector<std::string>{"old"});
  screen().logs = "new\nlines";
  EXPECT_EQ(log_rows(), (std::vector<std::string>{"new", "lines"}));
}

}  // namespace
}  // namespace brv::workers_ui::ui
