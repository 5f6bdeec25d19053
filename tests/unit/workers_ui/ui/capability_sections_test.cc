/*
 * Tests the functions that turn capability records into styled text lines: sync_status_lines for a
 * sync or AI connector status, last_run_lines for the runs matching a key, oauth_status_lines for
 * one token's state and webhook_url_lines. The fixture owns a fake clock, and every relative time
 * ("1m ago", "in 30s") is computed against it through now_ms. The helpers build runs and a healthy
 * status on a five-minute interval. Most checks flatten lines to plain strings, and the style
 * checks compare whole Line and Span values.
 */
#include "workers_ui/ui/capability_sections.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

namespace brv::workers_ui::ui::capability_sections_test {
namespace {

using namespace std::chrono_literals;

// Drops all styling and keeps one string per line, in order, so an expected screen can be written
// as plain text.
std::vector<std::string> plain(const std::vector<tui::Line>& lines) {
  std::vector<std::string> out;
  for (const tui::Line& line : lines) out.push_back(line.plain());
  return out;
}

// With no exit code given, the run counts as still running: the last-run line then reads
// "running". The fixed start time is what the last-run line shows after formatting.
records::Run run(std::string name, std::optional<std::int64_t> exit_code = std::nullopt) {
  records::Run r;
  // run_id has to be built before name is moved into r.name, because a moved-from string cannot be
  // relied on to still hold the name.
  r.run_id = "r_" + name;
  r.name = std::move(name);
  r.exit_code = exit_code;
  r.started_at = "2025-01-15T10:30:00.000Z";
  return r;
}

struct SectionsTest : ::testing::Test {
  platform::FakeClock clock;
  // Milliseconds since the epoch, as a double, is the unit of last_succeeded_at and next_run_at.
  // Offsets from this value therefore give exact relative times against the fake clock.
  double now_ms() const {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count());
  }
  records::SyncTaskStatus status(records::CapabilityType type = records::CapabilityType::Sync) const {
    records::SyncTaskStatus s;
    s.capability_key = "sync";
    s.capability_type = type;
    s.status = "healthy";
    // 300000 ms is five minutes, which renders as "every 5m" in every expected screen below.
    s.schedule = nlohmann::json{{"type", "interval"}, {"intervalMs", 300000}};
    return s;
  }
  std::vector<std::string> lines_of(const records::SyncTaskStatus& s, std::vector<records::Run> runs = {}) const {
    // "sync" is the key that run names are matched against. The database line joins the base URL,
    // "/ds/" and the collection id.
    return plain(sync_status_lines(&s, runs, "sync", "https://api.test", clock));
  }
};

TEST_F(SectionsTest, SyncStatusInFull) {
  records::SyncTaskStatus s = status();
  s.collection_id = "col_1";
  s.disabled = true;
  s.checks = {{"execution", "ok", "Running fine", std::nullopt}, {"scheduling", "warning", "Late", "behind by 5m"}};
  // 90 seconds ago renders as "1m ago", so the spare 30 seconds do not show.
  s.stats.last_succeeded_at = now_ms() - 90'000;
  s.stats.cycle_upserts_processed = 3;
  s.stats.cycle_deletes_processed = 1;
  s.stats.total_upserts_processed = 10;
  s.stats.total_deletes_processed = 2;
  // The mean of 1000 and 2000 ms is 1500 ms, which shows as "1.5s".
  s.stats.recent_run_durations_ms = {1000, 2000};
  s.stats.last_failure_error_message = "old failure";  // no failure lines: the count is 0
  // Of the three runs, only "daily-sync-backfill" holds "sync"; "Sync" differs in case. That gives
  // "Recent runs: 1". disabled turns Next run into "paused". With no completion recorded, Last
  // completed reads "never".
  EXPECT_EQ(lines_of(s, {run("daily-sync-backfill"), run("orders"), run("Sync")}),
            (std::vector<std::string>{
                "Database:        https://api.test/ds/col_1",
                "Schedule:        every 5m",
                "Health",
                "  execution        Running fine",
                "  scheduling       Late",
                "                   behind by 5m",
                "Stats",
                "  Last succeeded:  1m ago",
                "  Last completed:  never",
                "  Next run:        paused",
                "  Cycle:           3 upserts, 1 deletes",
                "  Total:           10 upserts, 2 deletes",
                "  Avg run:         1.5s",
                "  Recent runs:     1",
            }));
}

// Index map for this status: 0 Database, 1 Schedule, 2 Health, 3 the dash for no checks, 4 Stats,
// 5 Last succeeded, 6 Last completed, 7 Next run, 8 Cycle, 9 Total, 10 Avg run, 11 Failures, 12
// the failure message.
TEST_F(SectionsTest, SyncStatusStyles) {
  records::SyncTaskStatus s = status();
  s.executing = true;
  s.stats.consecutive_failure_count = 2;
  s.stats.last_failure_error_message = "boom";
  const std::vector<tui::Line> lines = sync_status_lines(&s, {}, "sync", "https://api.test", clock);
  const tui::Style dim = tui::Style().dim();
  EXPECT_EQ(lines[0], (tui::Line{tui::Span("Database:        ", dim), tui::Span("not created", dim)}));
  EXPECT_EQ(lines[2], tui::Line("Health", tui::Style().bold().dim()));
  EXPECT_EQ(lines[3], tui::Line("  \u2014", dim));  // no checks
  // Executing with no known next run shows a bold "running now".
  EXPECT_EQ(lines[7], (tui::Line{tui::Span("  Next run:        ", dim), tui::Span("running now", tui::Style().bold())}));
  EXPECT_EQ(lines[10], (tui::Line{tui::Span("  Avg run:         ", dim), tui::Span("\u2014")}));
  const tui::Style red = tui::Style().fg(tui::Color::Red);
  EXPECT_EQ(lines[11], (tui::Line{tui::Span("  Failures:        ", red), tui::Span("2 consecutive", red)}));
  // Nineteen spaces is the two-space indent plus the seventeen-column label, so the failure
  // message starts under the value column.
  EXPECT_EQ(lines[12], (tui::Line{tui::Span(std::string(19, ' ')), tui::Span("boom", dim)}));
  EXPECT_EQ(lines.size(), 13u);  // no run matches: no recent-runs line
}

// An AI connector's first line names the connector, and a Database line follows only when a
// collection exists. A sync capability always gets a Database line, reading "not created" when no
// collection exists.
TEST_F(SectionsTest, SyncStatusBindingByKind) {
  struct Case {
    const char* name;
    records::CapabilityType type;
    std::optional<std::string> collection;
    std::optional<std::string> connector;
    std::vector<std::string> first_lines;  // up to the schedule
  };
  using T = records::CapabilityType;
  const std::vector<Case> cases = {
      {"sync with a collection", T::Sync, "c1", std::nullopt, {"Database:        https://api.test/ds/c1"}},
      {"sync without one", T::Sync, std::nullopt, std::nullopt, {"Database:        not created"}},
      {"connector without a collection", T::AiConnector, std::nullopt, "ai_1", {"AI connector:    ai_1"}},
      {"connector with a collection", T::AiConnector, "c1", "ai_1",
       {"AI connector:    ai_1", "Database:        https://api.test/ds/c1"}},
      {"connector not created", T::AiConnector, std::nullopt, std::nullopt, {"AI connector:    not created"}},
  };
  for (const auto& c : cases) {
    records::SyncTaskStatus s = status(c.type);
    s.collection_id = c.collection;
    s.ai_connector_id = c.connector;
    std::vector<std::string> lines = lines_of(s);
    // Keeps only the binding lines plus one more, so the comparison stops at the Schedule line.
    lines.resize(c.first_lines.size() + 1);
    std::vector<std::string> expected = c.first_lines;
    expected.push_back("Schedule:        every 5m");
    EXPECT_EQ(lines, expected) << c.name;
  }
}

// A future next_run_at is shown even while executing. With neither a next run nor a running task,
// the line reads "now". A null status yields one dim notice line.
TEST_F(SectionsTest, SyncStatusNextRunAndAbsentStatus) {
  records::SyncTaskStatus s = status();
  s.next_run_at = now_ms() + 30'000;
  s.executing = true;  // a known next run wins
  EXPECT_EQ(lines_of(s)[7], "  Next run:        in 30s");
  s.next_run_at.reset();
  s.executing = false;
  EXPECT_EQ(lines_of(s)[7], "  Next run:        now");
  EXPECT_EQ(sync_status_lines(nullptr, {}, "sync", "b", clock),
            (std::vector<tui::Line>{tui::Line("Syncable status not available", tui::Style().dim())}));
}

// Matching is a case-sensitive substring test, so "nightly-orders" counts and "Orders" does not.
// That gives 3 runs: one running, exit 0 passed and exit 2 failed. The newest match has no exit
// code, so the last run reads "running", with its formatted start time.
TEST(LastRunLinesTest, CountsTheRunsWhoseNameHoldsTheKey) {
  // Newest first; "Orders" does not hold "orders".
  const std::vector<records::Run> runs = {run("orders"), run("nightly-orders", 2), run("Orders", 1),
                                          run("orders", 0)};
  const std::vector<tui::Line> lines = last_run_lines(runs, "orders");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (tui::Line{tui::Span("3 runs", tui::Style().fg(tui::Color::Yellow)), tui::Span("  (1 passed, 1 failed)", tui::Style().dim())}));
  EXPECT_EQ(lines[1], (tui::Line{tui::Span("Last run  ", tui::Style().fg(tui::Color::Cyan)), tui::Span("running", tui::Style().fg(tui::Color::Yellow)),
                            tui::Span("  ", tui::Style().dim()), tui::Span("2025-01-15 10:30:00")}));
}

// Exit code 0 is green and a negative code is red. Two passes colour the count green. A key no run
// holds gives a single dim "No recent executions".
TEST(LastRunLinesTest, LastRunExitCodeAndNoRuns) {
  const std::vector<records::Run> passing = {run("orders", 0), run("orders", 0)};
  std::vector<tui::Line> lines = last_run_lines(passing, "orders");
  EXPECT_EQ(lines[0].spans[0], tui::Span("2 runs", tui::Style().fg(tui::Color::Green)));
  EXPECT_EQ(lines[1].spans[1], tui::Span("0", tui::Style().fg(tui::Color::Green)));
  lines = last_run_lines(std::vector<records::Run>{run("orders", -3)}, "orders");
  EXPECT_EQ(lines[1].spans[1], tui::Span("-3", tui::Style().fg(tui::Color::Red)));
  EXPECT_EQ(last_run_lines(std::vector<records::Run>{run("billing", 0)}, "orders"),
            (std::vector<tui::Line>{tui::Line("No recent executions", tui::Style().dim())}));
}

// Each token state has its own line. A key missing from the token list gives dim dots, meaning not
// loaded yet. An expiry is shown in the same format format_timestamp produces.
TEST(OauthStatusLinesTest, EachTokenState) {
  const tui::Style dim = tui::Style().dim();
  std::vector<app::OauthTokenEntry> tokens = {
      {"gh", tasks::OauthTokenPresent{"2025-02-01T00:00:00.000Z"}},
      {"slack", tasks::OauthTokenPresent{std::nullopt}},
      {"jira", tasks::OauthTokenNotConnected{}},
      {"drive", tasks::OauthTokenFailed{"Failed to read token"}},
  };
  const std::vector<std::pair<std::string, tui::Line>> cases = {
      {"gh", tui::Line{tui::Span("\u2713 Connected", tui::Style().fg(tui::Color::Green)), tui::Span("    expires 2025-02-01 00:00:00", dim)}},
      {"slack", tui::Line{tui::Span("\u2713 Connected", tui::Style().fg(tui::Color::Green)), tui::Span("    no expiry", dim)}},
      {"jira", tui::Line{tui::Span("\u2717 Not connected", tui::Style().fg(tui::Color::DarkGray)),
                    tui::Span("    run `brv workers oauth start`", dim)}},
      {"drive", tui::Line("\u2717 Failed to read token", tui::Style().fg(tui::Color::Red))},
      {"notion", tui::Line("\u00b7\u00b7\u00b7", dim)},  // not loaded yet
  };
  for (const auto& [key, line] : cases) EXPECT_EQ(oauth_status_lines(tokens, key), std::vector<tui::Line>{line}) << key;
}

// Only a capability tagged "webhook" with at least one URL shows a URL, and only its first one. An
// empty list or any other tag reads "unavailable".
TEST(WebhookUrlLinesTest, FirstUrlOfAWebhook) {
  records::Capability hook;
  hook.tag = "webhook";
  hook.key = "h";
  EXPECT_EQ(webhook_url_lines(hook)[0].plain(), "URL:             unavailable");
  hook.webhook_urls = {"https://hooks.test/1", "https://hooks.test/2"};
  EXPECT_EQ(webhook_url_lines(hook),
            (std::vector<tui::Line>{tui::Line{tui::Span("URL:             ", tui::Style().dim()), tui::Span("https://hooks.test/1")}}));
  hook.tag = "tool";
  EXPECT_EQ(webhook_url_lines(hook)[0].plain(), "URL:             unavailable");
}

}  // namespace
}  // namespace brv::workers_ui::ui::capability_sections_test
