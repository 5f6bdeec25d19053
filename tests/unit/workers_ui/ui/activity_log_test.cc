/*
 * Tests how the activity-log popup is drawn and how the log caps its size. Each test builds
 * entries timed relative to a fixed `kNow` and draws them into a fresh buffer through
 * draw_activity_log. It then reads back rows and cell styles. The scroll offset is handed to the
 * draw, which moves it to keep the selection visible; the helper returns the moved value. The
 * tests cover layout, colours, cutting, stripping of control characters, the empty state,
 * scrolling and tiny frames.
 */
#include "workers_ui/ui/activity_log.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

namespace brv::workers_ui::ui::activity_log_test {
namespace {

using namespace std::chrono_literals;
using SteadyTime = platform::Clock::SteadyTime;

// Set at 1000 hours so that `kNow - age` stays above zero for every age used here.
const SteadyTime kNow = SteadyTime(1000h);

// The entry's time is `age` before `kNow`, and the AGO column is computed from that gap. The brace
// order is label, error, time, method, status, duration.
app::ActivityEntry entry(std::string label, std::string_view method, std::optional<std::uint16_t> status,
                    std::chrono::nanoseconds duration, std::chrono::seconds age,
                    std::optional<std::string> error = std::nullopt) {
  return app::ActivityEntry{std::move(label), std::move(error), kNow - age, method, status, duration};
}

// Holds the buffer together with the offset as it stands after the draw, which may have moved it.
struct Drawn {
  tui::Buffer buffer;
  std::size_t offset = 0;
};

Drawn draw(std::uint16_t width, std::uint16_t height, const app::ActivityLog& log, std::size_t selected,
           std::size_t offset = 0) {
  Drawn drawn{tui::Buffer(tui::Rect{0, 0, width, height}), offset};
  tui::Frame frame(drawn.buffer);
  draw_activity_log(frame, log, selected, drawn.offset, kNow);
  return drawn;
}

// The column of the first cell on row `y` whose symbol starts `text`.
std::uint16_t column_of(const tui::Buffer& buffer, std::uint16_t y, std::string_view text) {
  const std::string row = buffer.row_text(y);
  const auto at = row.find(text);
  EXPECT_NE(at, std::string::npos) << text << " in " << row;
  std::uint16_t column = 0;
  // Counts code points rather than bytes. Bytes of the form 10xxxxxx are UTF-8 continuation bytes,
  // so only lead bytes advance the column, assuming one cell per code point.
  for (std::size_t i = 0; i < at; ++i) {
    if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

// Covers success, failure with text, status 0 with text, and no status. Ages 59s, 60s, 3s and
// 3599s cross the seconds-to-minutes boundary of AGO.
app::ActivityLog sample_log() {
  app::ActivityLog log;
  log.push_back(entry("Load workers", "GET", 200, 999ms, 59s));
  log.push_back(entry("Trigger sync \"orders\"", "POST", 500, 1000ms, 60s,
                      "Failed to trigger sync (500 Internal Server Error WorkersInternalError): boom"));
  log.push_back(entry("Load capabilities (wrk_0123456789abcdef)", "GET", 0, 12ms, 3s, "Failed to list capabilities"));
  log.push_back(entry("Pause sync \"k\"", "PATCH", std::nullopt, 1549ms, 3599s));
  return log;
}

// The rows of the popup's inside, without the border and trailing spaces.
std::vector<std::string> inside(const tui::Buffer& buffer, tui::Rect inner) {
  std::vector<std::string> rows;
  for (std::uint16_t y = inner.y; y < inner.bottom(); ++y) {
    std::string row;
    for (std::uint16_t x = inner.x; x < inner.right(); ++x) row += buffer.at(x, y).symbol();
    // For an all-space row, find_last_not_of gives npos, and npos + 1 wraps to 0, which erases the
    // whole row.
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

TEST(ActivityLogPopup, WideFrame) {
  const app::ActivityLog log = sample_log();
  // The 40-character label is longer than the ACTION column and gets cut.
  ASSERT_EQ(log[2].label.size(), 40u);
  // In a 104x30 frame the popup is inset by two cells on each side. It spans columns 2 to 101 and
  // rows 2 to 27, with a 98x24 inside starting at (3,3).
  const Drawn drawn = draw(104, 30, log, 1);
  const tui::Buffer& buf = drawn.buffer;

  // 100 columns wide, from two rows below the top to two rows above the bottom.
  EXPECT_EQ(buf.at(2, 2).symbol(), "\u256d");
  EXPECT_EQ(buf.at(101, 2).symbol(), "\u256e");
  EXPECT_EQ(buf.at(2, 27).symbol(), "\u2570");
  EXPECT_EQ(buf.at(101, 27).symbol(), "\u256f");
  EXPECT_EQ(buf.row_text(2).rfind("  \u256d Activity Log \u2500", 0), 0u);
  EXPECT_EQ(buf.row_text(27).rfind("  \u2570 \u2191\u2193 scroll \u00b7 L/Esc close \u2500", 0), 0u);
  EXPECT_EQ(buf.row_text(1), std::string(104, ' '));
  EXPECT_EQ(buf.row_text(28), std::string(104, ' '));

  // Worked times: 999ms prints "999ms", 1000ms prints "1.0s" and 1549ms prints "1.5s". Worked
  // ages: 59s stays "59s", 60s becomes "1m" and 3599s becomes "59m". Only the selected entry 1
  // gets its error line; entry 2's error stays hidden.
  EXPECT_EQ(inside(buf, tui::Rect{3, 3, 98, 24}),
            (std::vector<std::string>{
                "    MTD   ACTION                             STATUS   TIME  AGO",
                "  \u2713 GET   Load workers                          200  999ms  59s",
                "\u25b8 \u2717 POST  Trigger sync \"orders\"                 500   1.0s   1m",
                "      Failed to trigger sync (500 Internal Server Error WorkersInternalError): boom",
                "  \u2717 GET   Load capabilities (wrk_0123456789a      \u2014   12ms   3s",
                "  \u2713 PATCH Pause sync \"k\"                          \u2014   1.5s  59m",
            }));
  // Every entry fits, so the offset stays 0.
  EXPECT_EQ(drawn.offset, 0u);

  // Looks: border and title, header, marker, icons, method, status colours, dim columns, error line.
  EXPECT_EQ(buf.at(2, 2).fg, tui::Color::Cyan);
  EXPECT_TRUE(contains(buf.at(5, 2).modifier, tui::Modifier::Bold));
  EXPECT_EQ(buf.at(7, 3).modifier, tui::Modifier::Bold | tui::Modifier::Dim);  // "MTD"
  EXPECT_EQ(buf.at(3, 5).modifier, tui::Modifier::Bold);                  // "▸"
  EXPECT_EQ(buf.at(5, 4).fg, tui::Color::Green);                          // ✓
  EXPECT_EQ(buf.at(5, 5).fg, tui::Color::Red);                            // ✗
  EXPECT_EQ(buf.at(7, 4).fg, tui::Color::Cyan);                           // GET
  EXPECT_EQ(buf.at(column_of(buf, 4, "200"), 4).fg, tui::Color::Green);
  EXPECT_EQ(buf.at(column_of(buf, 5, "500"), 5).fg, tui::Color::Red);
  // Status 0 and a missing status both print a dark-gray dash.
  EXPECT_EQ(buf.at(column_of(buf, 7, "\u2014"), 7).fg, tui::Color::DarkGray);  // status 0
  EXPECT_EQ(buf.at(column_of(buf, 8, "\u2014"), 8).fg, tui::Color::DarkGray);  // no status
  EXPECT_EQ(buf.at(column_of(buf, 4, "999ms"), 4).modifier, tui::Modifier::Dim);
  EXPECT_EQ(buf.at(column_of(buf, 4, "59s"), 4).modifier, tui::Modifier::Dim);
  EXPECT_EQ(buf.at(column_of(buf, 6, "Failed"), 6).fg, tui::Color::Red);
  EXPECT_EQ(buf.at(column_of(buf, 6, "Failed"), 6).modifier, tui::Modifier::Dim);
  EXPECT_EQ(buf.at(column_of(buf, 4, "Load"), 4).fg, tui::Color::Reset);
}

TEST(ActivityLogPopup, NarrowFrame) {
  // A 60x20 frame gives popup columns 2 to 57 and a 54x14 inside. TIME is cut to "9" and AGO
  // vanishes.
  const Drawn drawn = draw(60, 20, sample_log(), 2);
  const tui::Buffer& buf = drawn.buffer;
  EXPECT_EQ(buf.at(2, 2).symbol(), "\u256d");
  EXPECT_EQ(buf.at(57, 2).symbol(), "\u256e");
  EXPECT_EQ(buf.at(57, 17).symbol(), "\u256f");
  // Rows are cut at the inside width; the error line keeps width - 8 characters.
  EXPECT_EQ(inside(buf, tui::Rect{3, 3, 54, 14}),
            (std::vector<std::string>{
                "    MTD   ACTION                             STATUS",
                "  \u2713 GET   Load workers                          200  9",
                "  \u2717 POST  Trigger sync \"orders\"                 500",
                "\u25b8 \u2717 GET   Load capabilities (wrk_0123456789a      \u2014",
                "      Failed to list capabilities",
                "  \u2713 PATCH Pause sync \"k\"                          \u2014",
            }));
}

TEST(ActivityLogPopup, ErrorLineIsCutToTheInsideWidth) {
  app::ActivityLog log;
  log.push_back(entry("Load workers", "GET", 500, 5ms, 1s, std::string(200, 'e')));
  const Drawn drawn = draw(60, 20, log, 0);
  const auto rows = inside(drawn.buffer, tui::Rect{3, 3, 54, 14});
  ASSERT_EQ(rows.size(), 3u);
  // Worked: an inside width of 54 minus 8 leaves 46 'e's after the six-space indent.
  EXPECT_EQ(rows[2], "      " + std::string(46, 'e'));
}

TEST(ActivityLogPopup, ServerTextCannotSteerTheTerminal) {
  app::ActivityLog log;
  // The CSI sequence in the label vanishes with its parameters, leaving "w)". In the error, the
  // newline becomes a space and the BEL-ended OSC sequence is dropped.
  log.push_back(entry("Load runs (w\x1b[2J)", "GET", 500, 5ms, 1s, "bad\nthing\x1b]0;x\x07"));
  const Drawn drawn = draw(104, 30, log, 0);
  const auto rows = inside(drawn.buffer, tui::Rect{3, 3, 98, 24});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].rfind("\u25b8 \u2717 GET   Load runs (w)   ", 0), 0u);
  EXPECT_EQ(rows[2], "      bad thing");
}

TEST(ActivityLogPopup, Empty) {
  // With no entries, a dim "No activity yet." is centred on inside row 7 of 14, which is buffer
  // row 10.
  const Drawn drawn = draw(60, 20, {}, 0);
  const auto rows = inside(drawn.buffer, tui::Rect{3, 3, 54, 14});
  ASSERT_EQ(rows.size(), 8u);  // the middle row of 14
  EXPECT_EQ(rows[7], "                   No activity yet.");
  EXPECT_EQ(drawn.buffer.at(22, 10).modifier, tui::Modifier::Dim);
}

TEST(ActivityLogPopup, SelectionIsAlwaysShown) {
  app::ActivityLog log;
  // Every entry has an error, so the selected row always pulls an error line under it.
  for (int i = 0; i < 30; ++i) {
    log.push_back(entry(fmt::format("Load runs (w{})", i), "GET", 500, 5ms, 1s, fmt::format("error {}", i)));
  }
  // 60x20: inside height 14, so 12 entries below the header and room for the error line.
  struct Case {
    std::size_t selected;
    std::size_t offset_before;
    std::size_t offset_after;
  };
  // Twelve entries fit. Selecting 12 from offset 0 scrolls by one; 25 gives 25 − 12 + 1 = 14; 29
  // gives 18. Selecting 20 at offset 14 stays put, and selecting 3 above offset 14 scrolls up to
  // 3. Selecting 40 past the end is shown as entry 29 with offset 18.
  const Case cases[] = {
      {0, 0, 0}, {11, 0, 0}, {12, 0, 1}, {25, 0, 14}, {29, 14, 18}, {20, 14, 14}, {3, 14, 3}, {40, 0, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    const Drawn drawn = draw(60, 20, log, c.selected, c.offset_before);
    EXPECT_EQ(drawn.offset, c.offset_after);
    const auto rows = inside(drawn.buffer, tui::Rect{3, 3, 54, 14});
    const std::size_t shown = std::min<std::size_t>(c.selected, 29);
    const auto marked = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
      return row.rfind("\u25b8", 0) == 0;
    });
    ASSERT_NE(marked, rows.end());
    EXPECT_NE(marked->find(fmt::format("(w{})", shown)), std::string::npos) << *marked;
    ASSERT_NE(marked + 1, rows.end());
    EXPECT_EQ(*(marked + 1), fmt::format("      error {}", shown));
    // The header stays on the first inside row at every offset.
    EXPECT_EQ(rows.front().substr(0, 7), "    MTD");
  }
}

TEST(ActivityLogPopup, TinyFramesDrawNothingBroken) {
  // Only checks that frames from 0 to 7 cells square draw without trouble and leave the offset no
  // larger than the last index, 3.
  for (std::uint16_t size : {0, 1, 3, 4, 5, 6, 7}) {
    std::size_t offset = 0;
    const Drawn drawn = draw(size, size, sample_log(), 3, offset);
    EXPECT_LE(drawn.offset, 3u);
  }
}

TEST(ActivityLog, PushKeepsTheNewestHundred) {
  app::ActivityLog log;
  // Each push goes to the front. After 101 pushes the oldest, "0", has fallen off the back,
  // leaving "100" first and "1" last.
  for (int i = 0; i < 101; ++i) app::push_activity_entry(log, entry(std::to_string(i), "GET", 200, 1ms, 0s));
  ASSERT_EQ(log.size(), 100u);
  EXPECT_EQ(log.front().label, "100");
  EXPECT_EQ(log.back().label, "1");
}

}  // namespace
}  // namespace brv::workers_ui::ui::activity_log_test
