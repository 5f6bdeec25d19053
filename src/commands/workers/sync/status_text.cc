/*
 * Turns sync status rows into the three output forms: styled text blocks, tab-separated lines and
 * a kind-tagged JSON array. Status words from the platform pick a label and colour; check statuses
 * pick their own colour, and times are shown relative to the given clock. Every string from the
 * platform passes through sanitize_server_text before it reaches the terminal or a plain line. The
 * plain line looks checks up by slug, while the JSON form maps each status through
 * records::by_kind.
 */
#include "commands/workers/sync/status_text.h"

#include <vector>

#include <fmt/format.h>

#include "output/json_print.h"
#include "output/relative_time.h"
#include "output/server_text.h"
#include "output/style.h"
#include "records/capabilities/sync_status.h"
#include "workers_ui/tasks/sync_schedule.h"

namespace brv::commands::workers::sync {

namespace style = output::style;
namespace {

using output::sanitize_server_text;
using output::format_duration_ms;
using workers_ui::tasks::format_sync_schedule;
using output::format_time_ago;
using output::format_time_until;

// Only the ASCII letters a to z change; every other byte, including multibyte UTF-8, is kept as it
// is.
std::string upper_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

struct Label {
  std::string text;
  const char* color;  // null: no colour sequence
};

// "initializing" becomes RUNNING (green) while executing, otherwise INITIALIZING (cyan); any other
// word is uppercased, so "needs_configuration" gives a dim "NEEDS_CONFIGURATION", and an unknown
// word gets no colour at all.
Label status_label(const records::SyncTaskStatus& status) {
  const std::string& word = status.status;
  if (word == "initializing") {
    return status.executing ? Label{"RUNNING", style::kGreen} : Label{"INITIALIZING", style::kCyan};
  }
  const char* color = nullptr;
  if (word == "healthy") color = style::kGreen;
  else if (word == "warning") color = style::kYellow;
  else if (word == "error") color = style::kRed;
  else if (word == "disabled" || word == "needs_configuration") color = style::kDim;
  // Sanitized before uppercasing, so the label shows only the cleaned text.
  return {upper_ascii(sanitize_server_text(word)), color};
}

// Anything that is not error, warning or initializing, including healthy, is shown dim.
const char* check_color(const std::string& status) {
  if (status == "error") return style::kRed;
  if (status == "warning") return style::kYellow;
  if (status == "initializing") return style::kCyan;
  return style::kDim;
}

std::string dim(std::string_view text) { return fmt::format("{}{}{}", style::kDim, text, style::kReset); }
std::string bold(std::string_view text) { return fmt::format("{}{}{}", style::kBold, text, style::kReset); }

std::string time_ago_or_never(const std::optional<double>& time, const platform::Clock& clock) {
  return time ? format_time_ago(*time, clock) : dim("never");
}

// An explicit next run time takes precedence; after that come executing, then disabled, and
// otherwise the run is due "now".
std::string next_run_text(const records::SyncTaskStatus& status, const platform::Clock& clock) {
  if (status.next_run_at) return format_time_until(*status.next_run_at, clock);
  if (status.executing) return bold("running now");
  if (status.disabled) return dim("disabled");
  return "now";
}

// Shows the mean of the recent run durations, so [1000, 3000] gives 2000 ms, formatted by
// format_duration_ms; an empty list shows a dim dash.
std::string average_run_text(const std::vector<double>& durations) {
  if (durations.empty()) return dim("-");
  double sum = 0;
  for (double d : durations) sum += d;
  return format_duration_ms(sum / static_cast<double>(durations.size()));
}

void append_block(std::string& out, const SyncStatusRow& row, std::string_view base_url,
                  const platform::Clock& clock, const LinkText& link_text) {
  const records::SyncTaskStatus& s = row.status;
  const Label label = status_label(s);
  // A label without colour writes no sequence before it, but the reset is still written after it.
  out += fmt::format("{}{}  {}{}{}\n", style::kBold, sanitize_server_text(s.capability_key),
                     label.color ? label.color : "", label.text, style::kReset);

  // An AI connector's ID is shown as text, while a sync row's ID becomes its database link through
  // link_text; either kind shows "not created" when there is no ID.
  if (row.kind == SyncKind::AiConnector) {
    out += "  AI connector ID: " + dim(row.id ? sanitize_server_text(*row.id) : "not created") + "\n";
  } else {
    out += "  Database:        " + dim(row.id ? link_text(sync_database_link(base_url, *row.id)) : "not created") +
           "\n";
  }
  out += "  Schedule:        " + format_sync_schedule(s.schedule) + "\n";

  out += "  " + bold("Health") + "\n";
  for (const records::SyncTaskStatusCheck& check : s.checks) {
    // The slug is padded to 14 columns so that the descriptions line up; a check's error follows
    // on its own dimmed line.
    out += fmt::format("    {:<14} {}{}{}\n", sanitize_server_text(check.slug), check_color(check.status),
                       sanitize_server_text(check.description), style::kReset);
    if (check.error) out += std::string(17, ' ') + dim(sanitize_server_text(*check.error)) + "\n";
  }

  const records::SyncTaskStats& st = s.stats;
  out += "  " + bold("Stats") + "\n";
  out += "    Last succeeded:  " + time_ago_or_never(st.last_succeeded_at, clock) + "\n";
  out += "    Last completed:  " + time_ago_or_never(st.last_completed_at, clock) + "\n";
  out += "    Next run:        " + next_run_text(s, clock) + "\n";
  out += fmt::format("    Cycle:           {} upserts, {} deletes\n", st.cycle_upserts_processed,
                     st.cycle_deletes_processed);
  out += fmt::format("    Total:           {} upserts, {} deletes\n", st.total_upserts_processed,
                     st.total_deletes_processed);
  out += "    Avg run:         " + average_run_text(st.recent_run_durations_ms) + "\n";
}

// Returns the first check with the given slug, or an empty string, which leaves that field of the
// plain line empty.
std::string check_status(const records::SyncTaskStatus& status, std::string_view slug) {
  for (const records::SyncTaskStatusCheck& check : status.checks) {
    if (check.slug == slug) return sanitize_server_text(check.status);
  }
  return "";
}

}  // namespace

std::string render_sync_status_text(std::span<const SyncStatusRow> rows, std::string_view base_url,
                                    const platform::Clock& clock, const LinkText& link_text) {
  std::string out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The separating blank line goes only between blocks, never after the last one.
    if (i > 0) out += "\n";
    append_block(out, rows[i], base_url, clock, link_text);
  }
  return out;
}

std::string sync_status_plain_line(const SyncStatusRow& row) {
  const records::SyncTaskStatus& s = row.status;
  // Formatted with no decimals, so 1712.6 becomes "1713"; when there is no next run time, the
  // field is empty.
  const std::string next_run = s.next_run_at ? fmt::format("{:.0f}", *s.next_run_at) : "";
  return fmt::format("{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\n", sanitize_server_text(s.capability_key),
                     sanitize_server_text(s.status), s.executing ? "true" : "false", check_status(s, "execution"),
                     check_status(s, "scheduling"), check_status(s, "performance"),
                     row.id ? sanitize_server_text(*row.id) : "", s.stats.total_upserts_processed,
                     s.stats.total_deletes_processed, s.stats.consecutive_failure_count, next_run);
}

Status write_sync_status_json(output::StdoutLock& out, std::span<const SyncStatusRow> rows) {
  std::vector<records::SyncTaskStatusByKind> tagged;
  tagged.reserve(rows.size());
  // Each status is tagged by its kind before serializing, which gives the JSON its per-element
  // tag.
  for (const SyncStatusRow& row : rows) tagged.push_back(records::by_kind(row.status));
  return output::write_json_record(out, tagged, "Failed to serialize sync status");
}

}  // namespace brv::commands::workers::sync
