/*
 * Renders the Ravo tool records in three output modes. Json writes the record itself, while Plain
 * and Table build text that write_text writes and flushes in one step. Every server-supplied ID in
 * the created-database output passes through sanitize_server_text. For the subsets, one Listing
 * built from subset_table_headers and subset_rows serves both the plain and table forms. The table
 * form is preceded by the last full sync time, which format_sync_time converts from epoch
 * milliseconds using floor division, so negative times round toward the past.
 */
#include "commands/datasources/subset_report.h"

#include <chrono>

#include <fmt/format.h>

#include "output/json_print.h"
#include "output/server_text.h"
#include "output/table.h"

namespace brv::commands::datasources {
namespace {

// 0000-01-01T00:00:00Z and 9999-12-31T23:59:59Z.
constexpr std::int64_t kFirstSecond = -62167219200;
// These two bounds are the four-digit-year limits that format_sync_time checks in whole seconds; a
// time outside them prints as "never".
constexpr std::int64_t kLastSecond = 253402300799;

// A failed write skips the flush. Either failure becomes the write-output error.
Status write_text(output::StdoutLock& out, const std::string& text) {
  IoStatus written = out.write(text);
  if (written) written = out.flush();
  if (!written) return error::write_output_error(std::move(written).error());
  return {};
}

// Divides rounding toward negative infinity. C++ `/` truncates toward zero, so a negative value
// with a remainder is stepped down by one. For example, floor_div(-1500, 1000) is -2, where -1500
// / 1000 is -1.
std::int64_t floor_div(std::int64_t value, std::int64_t divisor) {
  std::int64_t quotient = value / divisor;
  if (value % divisor != 0 && value < 0) --quotient;
  return quotient;
}

}  // namespace

std::string format_sync_time(std::optional<std::int64_t> milliseconds) {
  if (!milliseconds) return "never";
  const std::int64_t seconds = floor_div(*milliseconds, 1000);
  if (seconds < kFirstSecond || seconds > kLastSecond) return "never";
  using namespace std::chrono;
  // Example: 86399999 ms gives second 86399, day 0 (1970-01-01) and second of day 86399, so
  // 23:59:59. Likewise, -1 ms gives second -1, day -1 and second of day 86399, so
  // 1969-12-31T23:59:59Z.
  const std::int64_t day_number = floor_div(seconds, 86400);
  const std::int64_t second_of_day = seconds - day_number * 86400;
  // sys_days counts days from 1970-01-01, so day_number converts straight to the civil date.
  const year_month_day date{sys_days{days{day_number}}};
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), second_of_day / 3600,
                     second_of_day % 3600 / 60, second_of_day % 60);
}

std::vector<std::string> subset_table_headers() {
  return {"VIEW ID", "NAME", "STATE", "LIMIT", "ROWS", "SPILLING", "PROBLEMS"};
}

std::vector<std::string> subset_rows(const records::ViewSubset& view) {
  // An absent row count and an absent spilling flag both leave empty cells, which differ from "0"
  // and "no".
  std::string rows = view.included_rows ? std::to_string(*view.included_rows) : std::string();
  std::string spilling;
  if (view.has_more_rows) spilling = *view.has_more_rows ? "yes" : "no";
  // The problems are joined with "; " into one cell, which is empty when there are none.
  return {view.view_id,
          view.name,
          view.state,
          std::to_string(view.limit),
          std::move(rows),
          std::move(spilling),
          fmt::format("{}", fmt::join(view.problems, "; "))};
}

Status print_created_database(output::StdoutLock& out, const records::CreatedDatabase& database,
                              output::OutputMode mode) {
  if (mode == output::OutputMode::Json) {
    return output::write_json_record(out, database, "Failed to serialize the database");
  }
  using output::sanitize_server_text;
  if (mode == output::OutputMode::Plain) {
    return write_text(out, fmt::format("{}\t{}\t{}\t{}\t{}\n", sanitize_server_text(database.database_id),
                                       sanitize_server_text(database.data_source_id),
                                       sanitize_server_text(database.view_id),
                                       sanitize_server_text(database.model_view_id), database.created));
  }
  // The table form pads each label to 13 columns. Unlike Plain, it leaves out `created`, which run
  // reports through its success line instead.
  return write_text(out, fmt::format("{:<13}{}\n{:<13}{}\n{:<13}{}\n{:<13}{}\n", "Database",
                                     sanitize_server_text(database.database_id), "Data source",
                                     sanitize_server_text(database.data_source_id), "First view",
                                     sanitize_server_text(database.view_id), "Model view",
                                     sanitize_server_text(database.model_view_id)));
}

Status print_data_source_subsets(output::StdoutLock& out, const records::DataSourceSubsets& subsets,
                                 output::OutputMode mode) {
  if (mode == output::OutputMode::Json) {
    return output::write_json_record(out, subsets, "Failed to serialize the subsets");
  }
  output::Listing listing{subset_table_headers(), {}, output::CellPadding::CharacterColumns, true, true};
  for (const records::ViewSubset& view : subsets.views) listing.rows.push_back(subset_rows(view));
  // Plain leaves out the sync-time line and prints only the listing.
  if (mode == output::OutputMode::Plain) return write_text(out, output::format_plain(listing));
  return write_text(out, "Last full sync started  " + format_sync_time(subsets.last_full_sync_started_at) + "\n\n" +
                             output::format_table(listing));
}

}  // namespace brv::commands::datasources
