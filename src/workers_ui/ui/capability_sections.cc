/*
 * Builds the detail sections that the capability screen shows under its header, as lists of
 * terminal lines. The two sync kinds get a status section with binding, schedule, health checks
 * and stats. Tools and actions get a run summary, OAuth the token state, and webhooks their first
 * URL. The public builders are independent of each other, and the caller picks one by kind. Labels
 * are padded to 17 columns so values line up, and lines under a heading are indented two more.
 */
#include "workers_ui/ui/capability_sections.h"

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "output/relative_time.h"
#include "workers_ui/tasks/sync_schedule.h"
#include "workers_ui/ui/elements.h"

namespace brv::workers_ui::ui {
namespace {

// The label width. A continuation line's blank label is the two-column indent plus these 17, i.e.
// 19 spaces, so an error lines up under the value above it.
constexpr std::size_t kLabelWidth = 17;
constexpr std::string_view kIndent = "  ";

tui::Style dim() { return tui::Style().dim(); }

// "{label:<17}" in dim.
tui::Span label(std::string_view text) { return tui::Span(fmt::format("{:<17}", text), dim()); }
// The same two columns further in, below a heading.
tui::Span indented_label(std::string_view text) { return tui::Span(fmt::format("{}{:<17}", kIndent, text), dim()); }

// The blank label of a line that continues the one above it.
tui::Span continuation() { return tui::Span(std::string(kIndent.size() + kLabelWidth, ' ')); }

bool name_contains(const records::Run& run, std::string_view key) {
  return run.name.find(key) != std::string::npos;
}

tui::Span time_ago_or_never(const std::optional<double>& time, const platform::Clock& clock) {
  if (!time) return tui::Span("never", dim());
  return tui::Span(output::format_time_ago(*time, clock));
}

tui::Span next_run(const records::SyncTaskStatus& status, const platform::Clock& clock) {
  // The first case that holds wins: a known next-run time, then a running sync, then a paused one;
  // with none of these the sync reads "now".
  if (status.next_run_at) return tui::Span(output::format_time_until(*status.next_run_at, clock));
  if (status.executing) return tui::Span("running now", tui::Style().bold());
  if (status.disabled) return tui::Span("paused", dim());
  return tui::Span("now");
}

tui::Span average_run(const std::vector<double>& durations) {
  // No recent durations gives a dash; otherwise the plain mean, so 100, 200 and 600 ms average to
  // 300 ms.
  if (durations.empty()) return tui::Span(std::string(kPlaceholderDash));
  double sum = 0;
  for (double d : durations) sum += d;
  return tui::Span(output::format_duration_ms(sum / static_cast<double>(durations.size())));
}

std::string database_link(std::string_view link_base, std::string_view collection_id) {
  // The whole link, base included, goes through server_text; base "B" and collection "c1" give
  // "B/ds/c1".
  return server_text(fmt::format("{}/ds/{}", link_base, collection_id));
}

void append_binding(std::vector<tui::Line>& lines, const records::SyncTaskStatus& status, std::string_view link_base) {
  // AI connectors show their connector ID, plus a Database line only when a collection exists.
  // Plain syncs always get a Database line, reading "not created" without one.
  if (status.capability_type == records::CapabilityType::AiConnector) {
    lines.push_back(tui::Line{label("AI connector:"), status.ai_connector_id ? tui::Span(server_text(*status.ai_connector_id))
                                                                        : tui::Span("not created", dim())});
    if (status.collection_id) {
      lines.push_back(tui::Line{label("Database:"), tui::Span(database_link(link_base, *status.collection_id))});
    }
    return;
  }
  lines.push_back(tui::Line{label("Database:"), status.collection_id
                                               ? tui::Span(database_link(link_base, *status.collection_id))
                                               : tui::Span("not created", dim())});
}

void append_checks(std::vector<tui::Line>& lines, const records::SyncTaskStatus& status) {
  lines.emplace_back("Health", tui::Style().bold().dim());
  // An empty check list still gets its heading, followed by an indented dash.
  if (status.checks.empty()) {
    lines.emplace_back(fmt::format("{}{}", kIndent, kPlaceholderDash), dim());
    return;
  }
  for (const records::SyncTaskStatusCheck& check : status.checks) {
    lines.push_back(tui::Line{indented_label(server_text(check.slug)), tui::Span(server_text(check.description))});
    // A check's error sits on its own line under the description, aligned by the continuation
    // label.
    if (check.error) lines.push_back(tui::Line{continuation(), tui::Span(server_text(*check.error), dim())});
  }
}

void append_stats(std::vector<tui::Line>& lines, const records::SyncTaskStatus& status, std::span<const records::Run> runs,
                  std::string_view key, const platform::Clock& clock) {
  const records::SyncTaskStats& stats = status.stats;
  lines.emplace_back("Stats", tui::Style().bold().dim());
  lines.push_back(tui::Line{indented_label("Last succeeded:"), time_ago_or_never(stats.last_succeeded_at, clock)});
  lines.push_back(tui::Line{indented_label("Last completed:"), time_ago_or_never(stats.last_completed_at, clock)});
  lines.push_back(tui::Line{indented_label("Next run:"), next_run(status, clock)});
  lines.push_back(tui::Line{indented_label("Cycle:"), tui::Span(fmt::format("{} upserts, {} deletes", stats.cycle_upserts_processed,
                                                                  stats.cycle_deletes_processed))});
  lines.push_back(tui::Line{indented_label("Total:"), tui::Span(fmt::format("{} upserts, {} deletes", stats.total_upserts_processed,
                                                                  stats.total_deletes_processed))});
  lines.push_back(tui::Line{indented_label("Avg run:"), average_run(stats.recent_run_durations_ms)});
  // The failure lines appear only after at least one consecutive failure, in red, followed by the
  // last failure message when there is one.
  if (stats.consecutive_failure_count != 0) {
    const tui::Style red = tui::Style().fg(tui::Color::Red);
    lines.push_back(tui::Line{tui::Span(fmt::format("{}{:<17}", kIndent, "Failures:"), red),
                         tui::Span(fmt::format("{} consecutive", stats.consecutive_failure_count), red)});
    if (stats.last_failure_error_message) {
      lines.push_back(tui::Line{continuation(), tui::Span(server_text(*stats.last_failure_error_message), dim())});
    }
  }
  std::size_t matching = 0;
  // Counts the runs whose name contains the key, and the line is left out when none match. The
  // capability screen passes runs already filtered this way, so there the count equals the list's
  // size.
  for (const records::Run& run : runs) matching += name_contains(run, key) ? 1 : 0;
  if (matching > 0) lines.push_back(tui::Line{indented_label("Recent runs:"), tui::Span(std::to_string(matching))});
}

}  // namespace

std::vector<tui::Line> sync_status_lines(const records::SyncTaskStatus* status, std::span<const records::Run> runs,
                                    std::string_view key, std::string_view link_base, const platform::Clock& clock) {
  // Without a status only a notice is shown; the schedule and stats need a loaded status.
  if (!status) return {tui::Line("Syncable status not available", dim())};
  std::vector<tui::Line> lines;
  // Order of the section: binding, schedule, health checks, stats.
  append_binding(lines, *status, link_base);
  lines.push_back(tui::Line{label("Schedule:"), tui::Span(tasks::format_sync_schedule(status->schedule))});
  append_checks(lines, *status);
  append_stats(lines, *status, runs, key, clock);
  return lines;
}

std::vector<tui::Line> last_run_lines(std::span<const records::Run> runs, std::string_view key) {
  const records::Run* newest = nullptr;
  std::size_t count = 0;
  std::size_t passed = 0;
  std::size_t failed = 0;
  for (const records::Run& run : runs) {
    if (!name_contains(run, key)) continue;
    // The first matching run in the list's order is taken as the last run.
    if (!newest) newest = &run;
    ++count;
    // A run with no exit code counts toward the total but not toward passed or failed. Example:
    // exit codes 0, 1 and none give "3 runs (1 passed, 1 failed)" in yellow, since any failure
    // turns the count yellow.
    if (run.exit_code) (*run.exit_code == 0 ? passed : failed) += 1;
  }
  if (!newest) return {tui::Line("No recent executions", dim())};

  const tui::Style count_style = tui::Style().fg(failed > 0 ? tui::Color::Yellow : tui::Color::Green);
  tui::Line summary{tui::Span(fmt::format("{} runs", count), count_style),
               tui::Span(fmt::format("  ({} passed, {} failed)", passed, failed), dim())};
  // The last run's exit code is green for zero and red otherwise; without one it reads "running".
  tui::Span exit = newest->exit_code ? tui::Span(std::to_string(*newest->exit_code),
                                       tui::Style().fg(*newest->exit_code == 0 ? tui::Color::Green : tui::Color::Red))
                                : tui::Span("running", tui::Style().fg(tui::Color::Yellow));
  tui::Line last{tui::Span("Last run  ", tui::Style().fg(tui::Color::Cyan)), std::move(exit), tui::Span("  ", dim()),
            tui::Span(server_text(format_timestamp(newest->started_at)))};
  return {std::move(summary), std::move(last)};
}

std::vector<tui::Line> oauth_status_lines(std::span<const app::OauthTokenEntry> tokens, std::string_view key) {
  const app::OauthTokenEntry* entry = nullptr;
  for (const app::OauthTokenEntry& token : tokens) {
    if (token.capability_key == key) {
      entry = &token;
      break;
    }
  }
  // With no token entry for the key yet, three dim dots are shown.
  if (!entry) return {tui::Line("\u00b7\u00b7\u00b7", dim())};
  // The token state picks the line. A present token shows its expiry or "no expiry", and a missing
  // one shows a hint to start OAuth. Any other state shows its message in red.
  return {std::visit(
      [](const auto& state) -> tui::Line {
        using State = std::decay_t<decltype(state)>;
        if constexpr (std::is_same_v<State, tasks::OauthTokenPresent>) {
          std::string expiry = state.expires_at
                                   ? fmt::format("    expires {}", server_text(format_timestamp(*state.expires_at)))
                                   : "    no expiry";
          return tui::Line{tui::Span("\u2713 Connected", tui::Style().fg(tui::Color::Green)), tui::Span(std::move(expiry), dim())};
        } else if constexpr (std::is_same_v<State, tasks::OauthTokenNotConnected>) {
          return tui::Line{tui::Span("\u2717 Not connected", tui::Style().fg(tui::Color::DarkGray)),
                      tui::Span("    run `brv workers oauth start`", dim())};
        } else {
          return tui::Line(fmt::format("\u2717 {}", server_text(state.message)), tui::Style().fg(tui::Color::Red));
        }
      },
      entry->state)};
}

std::vector<tui::Line> webhook_url_lines(const records::Capability& capability) {
  // Only the first URL is shown; a capability of another kind, or one with no URLs, reads
  // "unavailable".
  const bool has_url = capability.tag == records::capability_kind::kWebhook && !capability.webhook_urls.empty();
  const std::string url = has_url ? server_text(capability.webhook_urls.front()) : std::string("unavailable");
  return {tui::Line{label("URL:"), tui::Span(url)}};
}

}  // namespace brv::workers_ui::ui
