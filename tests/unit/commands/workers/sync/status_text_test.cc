/*
 * Checks the text that render_sync_status_text builds for sync status rows. It covers the header
 * line's label and escape codes for each status and executing flag. For a sync row it also covers
 * the database line and the check lines, whose descriptions are styled by check status. Each test
 * renders one row with a FakeClock and a URL callback, then looks for exact substrings in the
 * result.
 */
#include "commands/workers/sync/status_text.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace brv::commands::workers::sync {
namespace {

// Renders a single ai-connector row with key "k" whose URL callback returns the link unchanged,
// and keeps only the text before the first newline, which is the header.
std::string header_line(const std::string& status, bool executing) {
  SyncStatusRow row;
  row.kind = SyncKind::AiConnector;
  row.status.capability_key = "k";
  row.status.status = status;
  row.status.executing = executing;
  platform::FakeClock clock;
  const std::string text =
      render_sync_status_text(std::span<const SyncStatusRow>(&row, 1), "B", clock, [](std::string_view url) {
        return std::string(url);
      });
  // When the text holds no newline, find returns npos and substr keeps the whole string.
  return text.substr(0, text.find('\n'));
}

TEST(SyncStatusTextTest, HeaderLabelAndColourByStatus) {
  struct Case {
    const char* status;
    bool executing;
    const char* header;
  };
  // "initializing" becomes RUNNING when executing and INITIALIZING otherwise. "paused" gets no
  // escape code between the key and its label, so only the closing reset follows it.
  const Case cases[] = {
      {"healthy", false, "\x1b[1mk  \x1b[32mHEALTHY\x1b[0m"},
      {"warning", true, "\x1b[1mk  \x1b[33mWARNING\x1b[0m"},
      {"error", false, "\x1b[1mk  \x1b[31mERROR\x1b[0m"},
      {"disabled", false, "\x1b[1mk  \x1b[2mDISABLED\x1b[0m"},
      {"needs_configuration", false, "\x1b[1mk  \x1b[2mNEEDS_CONFIGURATION\x1b[0m"},
      {"initializing", true, "\x1b[1mk  \x1b[32mRUNNING\x1b[0m"},
      {"initializing", false, "\x1b[1mk  \x1b[36mINITIALIZING\x1b[0m"},
      {"paused", false, "\x1b[1mk  PAUSED\x1b[0m"},
  };
  // Streaming c.status names the failing case, because one loop covers all eight cases.
  for (const Case& c : cases) EXPECT_EQ(header_line(c.status, c.executing), c.header) << c.status;
}

TEST(SyncStatusTextTest, CheckColoursAndLongSlugs) {
  SyncStatusRow row;
  row.kind = SyncKind::Sync;
  row.id = "c1";
  row.status.capability_key = "k";
  row.status.status = "healthy";
  row.status.checks = {{"a", "error", "d1", std::nullopt},
                       {"b", "warning", "d2", std::nullopt},
                       {"c", "initializing", "d3", std::nullopt},
                       {"a-very-long-check-slug", "ok", "d4", ""}};
  platform::FakeClock clock;
  const std::string text = render_sync_status_text(std::span<const SyncStatusRow>(&row, 1), "B", clock,
                                                   [](std::string_view url) { return "<" + std::string(url) + ">"; });
  // The link is built as base "B" + "/ds/" + the row id "c1", then passed through the callback,
  // which wraps it in angle brackets.
  EXPECT_NE(text.find("  Database:        \x1b[2m<B/ds/c1>\x1b[0m\n"), std::string::npos) << text;
  // Slugs are padded to a fixed column, and a slug longer than the column gets a single space
  // instead. The last check's empty error string still yields its own styled, empty line. The
  // std::nullopt errors of a, b and c yield no such line, which is why their lines run back to
  // back.
  EXPECT_NE(text.find("    a              \x1b[31md1\x1b[0m\n"
                      "    b              \x1b[33md2\x1b[0m\n"
                      "    c              \x1b[36md3\x1b[0m\n"
                      "    a-very-long-check-slug \x1b[2md4\x1b[0m\n"
                      "                 \x1b[2m\x1b[0m\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace brv::commands::workers::sync
