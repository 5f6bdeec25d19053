/*
 * Draws an ActivityLog into buffers of a few sizes and prints each row between bars so its edges
 * can be seen in the test output. Entries are built relative to a fixed kNow, which is also passed
 * to draw_activity_log, so the ages it works from do not depend on the real clock.
 */
#include "tui/ui/activity_log.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

namespace brv::tui::ui {
namespace {

using namespace std::chrono_literals;
using SteadyTime = platform::Clock::SteadyTime;

// A time point far enough from the clock's epoch that subtracting any age used here, up to 3599 s,
// stays positive.
const SteadyTime kNow = SteadyTime(1000h);

ActivityEntry entry(std::string label, std::string_view method, std::optional<std::uint16_t> status,
                    std::chrono::nanoseconds duration, std::chrono::seconds age,
                    std::optional<std::string> error = std::nullopt) {
  // The entry's time is kNow - age, so an age of 59 s means the entry happened 59 s before the
  // drawing's "now".
  return ActivityEntry{std::move(label), std::move(error), kNow - age, method, status, duration};
}

struct Drawn {
  Buffer buffer;
  std::size_t offset = 0;
};

Drawn draw(std::uint16_t width, std::uint16_t height, const ActivityLog& log, std::size_t selected,
           std::size_t offset = 0) {
  // The offset is kept next to the buffer and passed to draw_activity_log as that member.
  Drawn drawn{Buffer(Rect{0, 0, width, height}), offset};
  Frame frame(drawn.buffer);
  draw_activity_log(frame, log, selected, drawn.offset, kNow);
  return drawn;
}

// The column of the first cell on row `y` whose symbol starts `text`.
std::uint16_t column_of(const Buffer& buffer, std::uint16_t y, std::string_view text) {
  const std::string row = buffer.row_text(y);
  const auto at = row.find(text);
  EXPECT_NE(at, std::string::npos) << text << " in " << row;
  // Counts every byte that does not start with the bits 10, so each UTF-8 character counts once.
  // For "é x", the two bytes of "é" count as one, and "x" is found at column 2.
  std::uint16_t column = 0;
  for (std::size_t i = 0; i < at; ++i) {
    if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

ActivityLog sample_log() {
  ActivityLog log;
  // The durations 999 ms and 1000 ms and the ages 59 s and 60 s sit on either side of one second
  // and one minute. 3599 s is one second short of an hour.
  log.push_back(entry("Load workers", "GET", 200, 999ms, 59s));
  log.push_back(entry("Trigger sync \"orders\"", "POST", 500, 1000ms, 60s,
                      "Failed to trigger sync (500 Internal Server Error WorkersInternalError): boom"));
  // Covers a status of 0 and, in the next entry, no status at all, alongside an error text and a
  // label of exactly 40 bytes.
  log.push_back(entry("Load capabilities (wrk_0123456789abcdefghijklm)", "GET", 0, 12ms, 3s, "Failed to list capabilities"));
  log.push_back(entry("Pause sync \"k\"", "PATCH", std::nullopt, 1549ms, 3599s));
  return log;
}

TEST(ActivityLogPopup, WideFrame) {
  const ActivityLog log = sample_log();
  ASSERT_EQ(log[2].label.size(), 40u);
  // Width 104 with the second entry (index 1, the failed sync) selected.
  const Drawn drawn = draw(104, 30, log, 1);
  const std::vector<std::string> lines = drawn.buffer.lines();
  for (const auto& line : lines) std::printf("|%s|\n", line.c_str());
}

TEST(ActivityLogPopup, NarrowFrame) {
  const Drawn drawn = draw(60, 20, sample_log(), 0);
  for (const auto& line : drawn.buffer.lines()) std::printf("|%s|\n", line.c_str());
}

TEST(ActivityLogPopup, Empty) {
  // An empty log, with index 0 selected although no entry exists.
  const Drawn drawn = draw(60, 20, {}, 0);
  for (const auto& line : drawn.buffer.lines()) std::printf("|%s|\n", line.c_str());
}

}  // namespace
}  // namespace brv::tui::ui
