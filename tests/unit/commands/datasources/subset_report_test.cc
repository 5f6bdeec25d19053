// The printed forms of the Ravo-backed data-source tools: the created
// database and the subset report in the three output modes.
#include "commands/datasources/subset_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "records/apps/data_source.h"

namespace brv::commands::datasources {
namespace {

using output::OutputMode;

// What a printer writes on a stand-in for standard output.
template <typename Print>
std::string printed(Print print) {
  // The file is read back after printing. The inner block ends the lock before the flush, the
  // rewind and the read.
  std::FILE* file = std::tmpfile();
  {
    output::StdoutLock out(file);
    Status status = print(out);
    EXPECT_TRUE(status) << status.error().message();
  }
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return text;
}

// A view with every field set. has_more_rows false prints as "no".
records::ViewSubset open_tasks() {
  records::ViewSubset view;
  view.view_id = "v1";
  view.name = "Open tasks";
  view.state = "fits";
  view.limit = 500;
  view.included_rows = 12;
  view.has_more_rows = false;
  return view;
}

// Milliseconds since the epoch are rounded down to whole seconds in UTC. So -1 and -1000 both give
// 23:59:59, and -1001 gives 23:59:58. Times past the end of year 9999, both int64 extremes, and an
// absent time all give "never".
TEST(SubsetReportTest, SyncTimes) {
  EXPECT_EQ(format_sync_time(std::nullopt), "never");
  EXPECT_EQ(format_sync_time(1735787045678), "2025-01-02T03:04:05Z");
  EXPECT_EQ(format_sync_time(-1), "1969-12-31T23:59:59Z");
  EXPECT_EQ(format_sync_time(-1000), "1969-12-31T23:59:59Z");
  EXPECT_EQ(format_sync_time(-1001), "1969-12-31T23:59:58Z");
  EXPECT_EQ(format_sync_time(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(format_sync_time(253402300799999), "9999-12-31T23:59:59Z");
  EXPECT_EQ(format_sync_time(253402300800000), "never");
  EXPECT_EQ(format_sync_time(INT64_MIN), "never");
  EXPECT_EQ(format_sync_time(INT64_MAX), "never");
}

TEST(SubsetReportTest, WorkedExampleInTableAndPlain) {
  records::DataSourceSubsets subsets;
  subsets.views = {open_tasks()};
  // The table starts with a key and value line and a blank line, then the header and the rows. An
  // empty last column adds no trailing spaces.
  EXPECT_EQ(printed([&](output::StdoutLock& out) { return print_data_source_subsets(out, subsets, OutputMode::Table); }),
            "Last full sync started  never\n"
            "\n"
            "VIEW ID  NAME        STATE  LIMIT  ROWS  SPILLING  PROBLEMS\n"
            "v1       Open tasks  fits   500    12    no\n");
  // Plain output drops the sync line and the header. The empty PROBLEMS cell still leaves a final
  // tab.
  EXPECT_EQ(printed([&](output::StdoutLock& out) { return print_data_source_subsets(out, subsets, OutputMode::Plain); }),
            "v1\tOpen tasks\tfits\t500\t12\tno\t\n");
}

TEST(SubsetReportTest, CellsAndWidthsInCharacters) {
  records::ViewSubset view = open_tasks();
  view.name = "Ärger\tÜbel";  // 10 characters, 12 bytes; the tab becomes a space
  view.included_rows.reset();
  view.has_more_rows = true;
  view.problems = {"A", "B"};
  // The raw cells keep the tab. An unset included_rows gives an empty ROWS cell, has_more_rows
  // true gives "yes", and the problems are joined by "; ".
  EXPECT_EQ(subset_rows(view), (std::vector<std::string>{"v1", "Ärger\tÜbel", "fits", "500", "", "yes", "A; B"}));
  records::ViewSubset bare = open_tasks();
  bare.has_more_rows.reset();
  // An unset has_more_rows leaves the SPILLING cell, index 5, empty.
  EXPECT_EQ(subset_rows(bare)[5], "");

  records::DataSourceSubsets subsets;
  subsets.last_full_sync_started_at = 1735787045678;
  subsets.views = {view};
  // The NAME column is ten characters wide, set by the cell's characters and not its 12 bytes, so
  // the header NAME is followed by 6 + 2 spaces.
  EXPECT_EQ(printed([&](output::StdoutLock& out) { return print_data_source_subsets(out, subsets, OutputMode::Table); }),
            "Last full sync started  2025-01-02T03:04:05Z\n"
            "\n"
            "VIEW ID  NAME        STATE  LIMIT  ROWS  SPILLING  PROBLEMS\n"
            "v1       Ärger Übel  fits   500          yes       A; B\n");
  EXPECT_EQ(printed([&](output::StdoutLock& out) { return print_data_source_subsets(out, subsets, OutputMode::Plain); }),
            "v1\tÄrger Übel\tfits\t500\t\tyes\tA; B\n");
}

TEST(SubsetReportTest, NoViews) {
  records::DataSourceSubsets subsets;
  // With no views, the table still prints the sync line and a header sized by the column titles.
  // Plain output prints nothing at all.
  EXPECT_EQ(printed([&](output::StdoutLock& out) { return print_data_source_subsets(out, subsets, OutputMode::Table); }),
            "Last full sync started  never\n\nVIEW ID  NAME  STATE  LIMIT  ROWS  SPILLING  PROBLEMS\n");
  EXPECT_EQ(printed([&](output::StdoutLock& out) { return print_data_source_subsets(out, subsets, OutputMode::Plain); }),
            "");
}

TEST(SubsetReportTest, JsonWritesAbsentMembersAsNull) {
  records::DataSourceSubsets subsets;
  subsets.data_source_id = "ds";
  records::ViewSubset view = open_tasks();
  view.filter = nlohmann::json{{"property", "p1"}};
  subsets.views = {view};
  // In JSON, absent optionals become null and an empty problems list becomes []. The filter is
  // embedded as a JSON value.
  const std::string text =
      printed([&](output::StdoutLock& out) { return print_data_source_subsets(out, subsets, OutputMode::Json); });
  EXPECT_NE(text.find("\"last_full_sync_started_at\": null"), std::string::npos) << text;
  EXPECT_NE(text.find("\"spilling_since\": null"), std::string::npos) << text;
  EXPECT_NE(text.find("\"matching_rows_estimate\": null"), std::string::npos) << text;
  EXPECT_NE(text.find("\"problems\": []"), std::string::npos) << text;
  EXPECT_NE(text.find("\"property\": \"p1\""), std::string::npos) << text;
  // data_source_id must come before views in the output.
  EXPECT_LT(text.find("\"data_source_id\""), text.find("\"views\""));
}

TEST(SubsetReportTest, CreatedDatabase) {
  // The fields in order: created, database, data source, view, model view, table.
  records::CreatedDatabase database{true, "db", "ds", "v", "mv", "t"};
  // Table mode shows neither the table id nor the created flag.
  EXPECT_EQ(printed([&](output::StdoutLock& out) { return print_created_database(out, database, OutputMode::Table); }),
            "Database     db\n"
            "Data source  ds\n"
            "First view   v\n"
            "Model view   mv\n");
  // Plain mode adds created as true or false at the end, but still leaves out the table id.
  EXPECT_EQ(printed([&](output::StdoutLock& out) { return print_created_database(out, database, OutputMode::Plain); }),
            "db\tds\tv\tmv\ttrue\n");
  database.created = false;
  EXPECT_EQ(printed([&](output::StdoutLock& out) { return print_created_database(out, database, OutputMode::Plain); }),
            "db\tds\tv\tmv\tfalse\n");
  const std::string json =
      printed([&](output::StdoutLock& out) { return print_created_database(out, database, OutputMode::Json); });
  // JSON gives all six members in field order, not sorted, so database_id comes before
  // data_source_id.
  EXPECT_EQ(json,
            "{\n  \"created\": false,\n  \"database_id\": \"db\",\n  \"data_source_id\": \"ds\",\n"
            "  \"view_id\": \"v\",\n  \"model_view_id\": \"mv\",\n  \"table_id\": \"t\"\n}\n");
}

}  // namespace
}  // namespace brv::commands::datasources
